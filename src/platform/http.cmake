# HTTP client (HttpClient, HttpFetch): libcurl with OpenSSL.
pkg_check_modules(VINTORELK_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(vintorelk_platform PUBLIC PkgConfig::VINTORELK_CURL)
