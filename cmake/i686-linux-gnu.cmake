# Cross toolchain for 32-bit x86 (floating point on the x87 unit), with Debian's g++-i686-linux-gnu; the
# programs it builds run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No SSE: every floating-point operation goes through the x87 unit, as on the oldest 32-bit processors.
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mfpmath=387")
set(CMAKE_C_FLAGS_INIT "-march=i686 -mfpmath=387")
# Static programs need no 32-bit loader or libraries on the machine that runs them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
