# Windows x86-64 programs from Debian's MinGW-w64 cross compilers (POSIX threads, so std::thread
# and std::mutex work), run under Wine by ctest.
set(ORVYN_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64-common.cmake)
