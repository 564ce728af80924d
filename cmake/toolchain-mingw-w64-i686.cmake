# Windows x86 (32-bit) programs from Debian's MinGW-w64 cross compilers (POSIX threads).
set(ORVYN_MINGW_TRIPLET i686-w64-mingw32)
# A 32-bit Windows thread starts on a stack aligned to 4 bytes only, where the compiler would take
# 16 for granted and keep SSE values (the SHA-1 rounds) at addresses they may not have.
set(CMAKE_C_FLAGS_INIT "-mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-mincoming-stack-boundary=2")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64-common.cmake)
