# Toolchain for the game in a browser: Debian's emscripten through the Qt for WebAssembly that
# scripts/web-deps.sh builds from Debian's source, with libsndfile beside it (GALLOPIX_WEB_DEPS, by default
# /var/cache/gallopix-web/current). The host's Qt gives the build its tools (moc, rcc, uic, lrelease); the
# tests run under Node.
if(DEFINED ENV{GALLOPIX_WEB_DEPS})
  set(GALLOPIX_WEB_DEPS $ENV{GALLOPIX_WEB_DEPS})
else()
  set(GALLOPIX_WEB_DEPS /var/cache/gallopix-web/current)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GALLOPIX_WEB_DEPS)
if(NOT EXISTS ${GALLOPIX_WEB_DEPS}/qt/lib/cmake/Qt6/qt.toolchain.cmake)
  message(FATAL_ERROR "No Qt for WebAssembly in ${GALLOPIX_WEB_DEPS} (bash scripts/web.sh builds it)")
endif()

# Qt's own toolchain file, which loads emscripten's.
include(${GALLOPIX_WEB_DEPS}/qt/lib/cmake/Qt6/qt.toolchain.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH ${GALLOPIX_WEB_DEPS}/sndfile)

set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
