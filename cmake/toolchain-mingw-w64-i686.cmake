# Windows x86 (32-bit) programs from Debian's MinGW-w64 cross compilers (POSIX threads). This
# machine's Wine runs only 64-bit programs, so this build proves that the sources compile.
set(ORVYN_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64-common.cmake)
