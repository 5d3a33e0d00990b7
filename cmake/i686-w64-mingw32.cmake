# Cross-compiling for 32-bit Windows with Debian's MinGW-w64 compilers.
#
# PARVENIX_MINGW_THREADS picks the compilers' thread model. The module is
# built with "win32": its runtime stands on the kernel's own calls. The
# "posix" runtime stands on a POSIX-thread layer that, linked into a DLL,
# takes a thread-local slot, an event and a thread handle at first use and
# gives none of them back when the DLL is unloaded. The unit tests, which
# start threads through std::thread, need "posix": the "win32" runtime of
# this compiler has no std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(PARVENIX_MINGW_THREADS win32 CACHE STRING "Thread model of the MinGW-w64 compilers: win32 or posix")
set_property(CACHE PARVENIX_MINGW_THREADS PROPERTY STRINGS win32 posix)
set(PARVENIX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${PARVENIX_MINGW_PREFIX}-gcc-${PARVENIX_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${PARVENIX_MINGW_PREFIX}-g++-${PARVENIX_MINGW_THREADS})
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
