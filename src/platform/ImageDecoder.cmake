# Packages of the picture decoder (included by src/platform/CMakeLists.txt).
# Debian: libturbojpeg0-dev libspng-dev libwebp-dev libgif-dev.
pkg_check_modules(VINTORELK_IMAGE_CODECS REQUIRED IMPORTED_TARGET libturbojpeg spng libwebp libgif)
target_link_libraries(vintorelk_platform PRIVATE PkgConfig::VINTORELK_IMAGE_CODECS)
