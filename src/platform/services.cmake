# Packages of the worker/timer/data-folder/credential/image services (included by
# src/platform/CMakeLists.txt). Debian: libsdl2-dev libsdl2-image-dev libsodium-dev libsecret-1-dev.
pkg_check_modules(VINTORELK_SERVICES REQUIRED IMPORTED_TARGET sdl2 SDL2_image libsodium libsecret-1)
target_link_libraries(vintorelk_platform PUBLIC PkgConfig::VINTORELK_SERVICES)
