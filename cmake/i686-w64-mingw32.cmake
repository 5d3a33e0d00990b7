# Cross-compiling for 32-bit Windows with Debian's MinGW-w64 compilers. The
# POSIX-thread variants: their C++ runtime has std::thread and std::call_once.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(PARVENIX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${PARVENIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PARVENIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PARVENIX_MINGW_PREFIX}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

set(CMAKE_FIND_ROOT_PATH /usr/${PARVENIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_DLLTOOL ${PARVENIX_MINGW_PREFIX}-dlltool)

# A Windows host keeps the stack 4-byte aligned, not 16: every function that
# keeps SSE values on the stack realigns it itself.
set(CMAKE_C_FLAGS_INIT "-mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-mincoming-stack-boundary=2")
