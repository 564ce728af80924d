# What the Windows build (ORVYN_WINDOWS) needs beyond the Linux one.

# GoogleTest built from Debian's sources for the target, under the names find_package(GTest)
# gives on Linux. It uses Windows' own threads.
function(orvyn_target_googletest)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock gmock_main)
    # Not our code: our warning flags stay out of it.
    set_target_properties(${lib} PROPERTIES COMPILE_OPTIONS "")
    target_compile_options(${lib} PRIVATE -w)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
endfunction()

# orvyn_host_program(<variable> <target> <folder>): the path of a helper program that a test
# starts. <folder> is where the program's CMakeLists.txt lies, from the top of the sources. On
# Linux it is the program this build makes; in the Windows build it is the Linux program of the
# build that ORVYN_HOST_TOOLS names.
function(orvyn_host_program variable target folder)
  if(ORVYN_WINDOWS)
    if(NOT ORVYN_HOST_TOOLS)
      message(FATAL_ERROR "The Windows tests start ${target} from a Linux build: configure with "
                          "-DORVYN_HOST_TOOLS=<Linux build folder>")
    endif()
    set(${variable} ${ORVYN_HOST_TOOLS}/${folder}/${target} PARENT_SCOPE)
  else()
    set(${variable} $<TARGET_FILE:${target}> PARENT_SCOPE)
  endif()
endfunction()
