# Cross-build for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model, so that
# std::thread exists). long double is the x87 80-bit type there as on Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that runs on its own: libstdc++, libgcc and winpthread linked in. Stripped:
# Wine maps the whole file at each start, and the debug information makes it seven times
# larger (a test start under Wine takes about 2 s with it, 0.3 s without).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s")

# The tests run under Wine, each in the build folder's own prefix (see wine-run.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
