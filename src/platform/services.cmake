# Packages of the worker/timer/data-folder/credential services (included by
# src/platform/CMakeLists.txt). Debian: libsodium-dev libsecret-1-dev.
pkg_check_modules(VINTORELK_SERVICES REQUIRED IMPORTED_TARGET libsodium libsecret-1)
target_link_libraries(vintorelk_platform PUBLIC PkgConfig::VINTORELK_SERVICES)
