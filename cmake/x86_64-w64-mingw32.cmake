# Cross toolchain for x86_64 Windows with Debian's MinGW-w64 (posix threads, which Qt needs). Qt for Windows
# and libsndfile come from the folder that scripts/windows.sh builds them into (GALLOPIX_WINDOWS_DEPS, by
# default /var/cache/gallopix-windows/current); the host's Qt gives the build its tools (moc, rcc, uic,
# lrelease). The programs it builds run under Wine (tests/windows/wine-run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The folder is kept in the build's cache, so that the build configures itself again (as Ninja reruns CMake)
# with the folder it was first configured with, whatever the environment is then.
if(DEFINED ENV{GALLOPIX_WINDOWS_DEPS})
  set(GALLOPIX_WINDOWS_DEPS $ENV{GALLOPIX_WINDOWS_DEPS} CACHE PATH "Qt and libsndfile for Windows" FORCE)
elseif(NOT GALLOPIX_WINDOWS_DEPS)
  set(GALLOPIX_WINDOWS_DEPS /var/cache/gallopix-windows/current CACHE PATH "Qt and libsndfile for Windows")
endif()
# The toolchain file is read again for every check CMake compiles: the folder goes with it.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GALLOPIX_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${GALLOPIX_WINDOWS_DEPS}/qt ${GALLOPIX_WINDOWS_DEPS}/sndfile)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's Qt runs the build's tools; Qt's own guess of its CMake folder is wrong on Debian.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

