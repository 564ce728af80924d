# orvyn_subfolders(<folder>): adds every sub-folder of <folder> that has a CMakeLists.txt.
function(orvyn_subfolders folder)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${folder}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      get_filename_component(child_name ${child} NAME)
      add_subdirectory(${child} ${CMAKE_BINARY_DIR}/${folder}/${child_name})
    endif()
  endforeach()
endfunction()

# orvyn_layer(<layer>): adds every sub-folder of the current layer that has a CMakeLists.txt and
# gathers their libraries into one interface library orvyn_<layer>.
function(orvyn_layer layer)
  add_library(orvyn_${layer} INTERFACE)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
  get_property(modules GLOBAL PROPERTY ORVYN_${layer}_MODULES)
  if(modules)
    target_link_libraries(orvyn_${layer} INTERFACE ${modules})
  endif()
endfunction()

# orvyn_platform_sources(<list variable>): drops the other platform's files from a globbed list:
# *_win.cpp (and a test's *_win_test.cpp) builds only for Windows, *_posix.cpp (*_posix_test.cpp)
# only for Linux.
function(orvyn_platform_sources variable)
  if(ORVYN_WINDOWS)
    list(FILTER ${variable} EXCLUDE REGEX "_posix(_test)?\\.cpp$")
  else()
    list(FILTER ${variable} EXCLUDE REGEX "_win(_test)?\\.cpp$")
  endif()
  set(${variable} ${${variable}} PARENT_SCOPE)
endfunction()

# orvyn_module(<name> [SOURCES ...] [DEPS ...])
# A static library orvyn_<layer>_<name> from the listed sources (default: every *.cpp beside it
# that is meant for this platform).
function(orvyn_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  get_filename_component(layer_dir ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  get_filename_component(layer ${layer_dir} NAME)
  if(NOT M_SOURCES)
    file(GLOB M_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    orvyn_platform_sources(M_SOURCES)
  endif()
  set(target orvyn_${layer}_${name})
  if(M_SOURCES)
    add_library(${target} STATIC ${M_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${M_DEPS} Threads::Threads)
  else()
    # A module of headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${M_DEPS} Threads::Threads)
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVYN_${layer}_MODULES ${target})
endfunction()

# orvyn_test(<name> LABEL unit|process|ui [TSAN] [LOCK <resource>] [COST <seconds>] [SOURCES ...]
#            [DEPS ...])
# One GoogleTest program; each test case is registered with CTest under the label. LOCK names a
# resource that the program's cases share with other programs' (the display's clipboard, say), so
# CTest never runs two of them at once; with ORVYN_DISPLAY_POOL, the display_centre lock becomes a
# display of the pool that scripts/test starts. COST is about what one case takes: ctest starts
# the costliest first when it has no times of its own yet, so long cases do not end the run alone.
# TSAN adds the label 'tsan' so the test also runs in the ThreadSanitizer build.
function(orvyn_test name)
  cmake_parse_arguments(T "TSAN" "LABEL;TIMEOUT;LOCK;COST" "SOURCES;DEPS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Sanitized programs run several times slower; a shared machine slows them further.
  if(ORVYN_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    orvyn_platform_sources(T_SOURCES)
  endif()
  if(NOT T_SOURCES)
    return()
  endif()
  # The 32-bit Windows build tests only the layers its programs are made of (the launcher and the
  # updater are 64-bit programs alone): the others' test programs stay out of its default targets
  # and its tests.
  if(ORVYN_WINDOWS AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" layer "${relative}")
    if(NOT layer IN_LIST ORVYN_32BIT_LAYERS)
      add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
      return()
    endif()
  endif()
  add_executable(${name} ${T_SOURCES})
  # Builds that run one label build only that label's programs (scripts/test).
  set_property(GLOBAL APPEND PROPERTY ORVYN_${T_LABEL}_TEST_TARGETS ${name})
  # Test programs are compiled far more often than run: unoptimised, with line tables (for a
  # failure's stack), they compile several times faster than with the default flags (under the
  # sanitizers most of all), while the code under test keeps the build's flags.
  target_compile_options(${name} PRIVATE ${ORVYN_TEST_COMPILE_OPTIONS})
  orvyn_test_headers()
  target_precompile_headers(${name} REUSE_FROM orvyn_test_headers)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${T_DEPS} orvyn_testsupport GTest::gtest GTest::gtest_main
                                        GTest::gmock Threads::Threads)
  include(GoogleTest)
  set(lock_property "")
  if(T_LOCK STREQUAL "display_centre" AND ORVYN_DISPLAY_POOL AND NOT ORVYN_WINDOWS)
    # Each test gets a display of the pool to itself instead of taking turns on the one display.
    set(lock_property RESOURCE_GROUPS displays:1)
  elseif(T_LOCK)
    set(lock_property RESOURCE_LOCK ${T_LOCK})
  endif()
  if(T_COST)
    list(APPEND lock_property COST ${T_COST})
  endif()
  orvyn_test_program_start()
  target_link_libraries(${name} PRIVATE orvyn_test_program_start)
  # Under Wine the listing runs once the program is built, when the machine may be busy
  # starting a Wine prefix; it is asked for when ctest starts instead.
  set(discovery_mode "")
  set(discovery_timeout 60)
  if(ORVYN_WINDOWS)
    set(discovery_mode DISCOVERY_MODE PRE_TEST)
    set(discovery_timeout 300)
  endif()
  # Under Wine every process start is slow, so a Windows unit program runs its cases in one
  # process, as one test; its output names a failed case.
  if(ORVYN_WINDOWS AND T_LABEL STREQUAL "unit")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT 600 ${lock_property})
  else()
    gtest_discover_tests(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${lock_property}
                         DISCOVERY_TIMEOUT ${discovery_timeout} ${discovery_mode})
  endif()
  # Under ThreadSanitizer the whole program runs as one test labelled 'tsan'; scripts/test builds
  # only these programs in that build.
  if(T_TSAN)
    set_property(GLOBAL APPEND PROPERTY ORVYN_TSAN_TARGETS ${name})
    if(ORVYN_SANITIZE STREQUAL "thread")
      add_test(NAME ${name}_under_tsan COMMAND ${name})
      set_tests_properties(${name}_under_tsan PROPERTIES LABELS tsan TIMEOUT 600)
    endif()
  endif()
endfunction()

# A test program's compile is mostly the test framework's and the standard library's headers, the
# same for every program: they are compiled once per build into a precompiled header that every
# test program shares. Sharing needs the same options everywhere: on Linux, -pthread (which some
# programs' libraries would add and others not) is given to all.
set(ORVYN_TEST_COMPILE_OPTIONS -O0 -g1)
if(NOT ORVYN_WINDOWS)
  list(APPEND ORVYN_TEST_COMPILE_OPTIONS -pthread)
endif()
function(orvyn_test_headers)
  if(TARGET orvyn_test_headers)
    return()
  endif()
  add_executable(orvyn_test_headers EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/testsupport/test_headers.cpp)
  target_compile_options(orvyn_test_headers PRIVATE ${ORVYN_TEST_COMPILE_OPTIONS})
  target_link_libraries(orvyn_test_headers PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
  target_precompile_headers(orvyn_test_headers PRIVATE <gtest/gtest.h> <algorithm> <atomic> <chrono>
                            <filesystem> <fstream> <functional> <map> <memory> <optional> <string>
                            <thread> <vector>)
endfunction()

# What every test program does before its tests (on Linux it takes the display ctest allotted it,
# on Windows it checks the code page its run asked for) is compiled once and linked into each: as
# a source of every program it cost a Windows build a unit of its own per program, <windows.h>
# and all. An object library's objects are linked whole, so its static start-up is never dropped.
function(orvyn_test_program_start)
  if(TARGET orvyn_test_program_start)
    return()
  endif()
  if(ORVYN_WINDOWS)
    set(source ${CMAKE_SOURCE_DIR}/testsupport/code_page_check_win.cpp)
  else()
    set(source ${CMAKE_SOURCE_DIR}/testsupport/allotted_display_posix.cpp)
  endif()
  add_library(orvyn_test_program_start OBJECT ${source})
  set_target_properties(orvyn_test_program_start PROPERTIES UNITY_BUILD OFF)
  target_compile_options(orvyn_test_program_start PRIVATE ${ORVYN_TEST_COMPILE_OPTIONS})
  target_link_libraries(orvyn_test_program_start PRIVATE GTest::gtest)
endfunction()

# orvyn_code_page_tests(<test program> FILTER <gtest filter> [LOCK <resource>] [TIMEOUT <s>]
#                       [CP932_ENVIRONMENT <NAME=value>...] [CP1252_ENVIRONMENT <NAME=value>...])
# In a Windows build, the program's cases that the filter picks run again under Wine with a
# Japanese locale (code page 932) and a Western one (1252), where a folder named in another script
# than the code page's tells a narrow path or text from a wide one. The program checks that it got
# the code page asked for; CP932_ENVIRONMENT and CP1252_ENVIRONMENT add values to one run alone.
function(orvyn_code_page_tests name)
  cmake_parse_arguments(C "" "FILTER;LOCK;TIMEOUT" "CP932_ENVIRONMENT;CP1252_ENVIRONMENT" ${ARGN})
  if(NOT ORVYN_WINDOWS OR NOT TARGET ${name})
    return()
  endif()
  get_property(excluded TARGET ${name} PROPERTY EXCLUDE_FROM_ALL)
  if(excluded)
    return()
  endif()
  if(NOT C_TIMEOUT)
    set(C_TIMEOUT 300)
  endif()
  set(lock_property "")
  if(C_LOCK)
    set(lock_property RESOURCE_LOCK ${C_LOCK})
  endif()
  foreach(run "932;ja_JP.UTF-8" "1252;en_US.UTF-8")
    list(GET run 0 code_page)
    list(GET run 1 locale)
    set(environment LANG=${locale} LC_ALL=${locale} ORVYN_CODE_PAGE=${code_page}
                    ${C_CP${code_page}_ENVIRONMENT})
    add_test(NAME ${name}_cp${code_page} COMMAND ${name} --gtest_filter=${C_FILTER})
    set_tests_properties(${name}_cp${code_page} PROPERTIES LABELS "code_page" TIMEOUT ${C_TIMEOUT}
                         ENVIRONMENT "${environment}" ${lock_property})
  endforeach()
endfunction()

# orvyn_fuzz(<name> SOURCES ... DEPS ...): a libFuzzer target (only in the clang fuzz build, from
# fuzz/<folder>/CMakeLists.txt). scripts/test runs every target named fuzz_* for a bounded time.
# Like a test program, a target may drive the code through the tests' fakes, so it links the test
# support too.
function(orvyn_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${F_DEPS} orvyn_testsupport Threads::Threads)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ORVYN_FUZZ_TARGETS ${name})
endfunction()

# orvyn_unity_windows_apart(): in a Windows unity build, a target's *_win.cpp files are compiled in
# units of their own. <windows.h> defines as macros names that the shared files' own headers also
# use (ERROR_*, FILE_ATTRIBUTE_*, RemoveDirectory), so a system file may not share a unit with them;
# the system files share <windows.h> with each other, most of each one's compile. Those that
# include (themselves or through our other headers) one of ours naming what <windows.h> defines as
# macros are compiled alone, and those that include <winsock2.h> (which must come before
# <windows.h>) share units of their own.
set(ORVYN_HEADERS_NAMING_WINDOWS_MACROS platform/core/win32_error.h platform/threads/scheduling.h
                                        platform/mutex/named_mutex.h
                                        platform/sockets/winsock_errors.h updater/app/updater_window.h)
function(orvyn_unity_windows_apart)
  if(NOT (CMAKE_UNITY_BUILD AND ORVYN_WINDOWS))
    return()
  endif()
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(target_folder ${target} SOURCE_DIR)
      set(shared "")
      set(system "")
      set(winsock "")
      foreach(source ${sources})
        if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(c|cpp|cxx)$")
          continue()
        endif()
        get_source_file_property(skip ${source} TARGET_DIRECTORY ${target}
                                 SKIP_UNITY_BUILD_INCLUSION)
        if(skip)
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_folder})
        if(source MATCHES "_win(_test)?\\.cpp$")
          orvyn_unity_place_system_file(${target} ${source})
        else()
          list(APPEND shared ${source})
        endif()
      endforeach()
      if(system OR winsock)
        # Groups are units: each kind is cut into batches of the build's size.
        set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
        orvyn_unity_batches(${target} shared ${shared})
        orvyn_unity_batches(${target} system ${system})
        orvyn_unity_batches(${target} winsock ${winsock})
      endif()
    endforeach()
  endwhile()
endfunction()

# Adds a system file to the caller's list 'system' or 'winsock', or has it compiled alone.
function(orvyn_unity_place_system_file target source)
  orvyn_unity_kind(${source} kind)
  if(kind STREQUAL "alone")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    return()
  endif()
  list(APPEND ${kind} ${source})
  set(${kind} ${${kind}} PARENT_SCOPE)
endfunction()

# What a file includes, itself or through our headers: 'alone' for a header naming <windows.h>'s
# macros, else 'winsock' for <winsock2.h>, else 'system'. Each header is read once.
function(orvyn_unity_kind file result)
  string(MAKE_C_IDENTIFIER "${file}" key)
  get_property(kind GLOBAL PROPERTY ORVYN_UNITY_KIND_${key})
  if(kind)
    set(${result} ${kind} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY ORVYN_UNITY_KIND_${key} system)
  set(kind system)
  file(STRINGS ${file} includes REGEX "^#include ")
  foreach(line ${includes})
    if(line MATCHES "^#include <winsock2\\.h>")
      set(kind winsock)
    elseif(line MATCHES "^#include \"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      if(header IN_LIST ORVYN_HEADERS_NAMING_WINDOWS_MACROS)
        set(kind alone)
        break()
      elseif(EXISTS ${CMAKE_SOURCE_DIR}/${header})
        orvyn_unity_kind(${CMAKE_SOURCE_DIR}/${header} nested)
        if(nested STREQUAL "alone")
          set(kind alone)
          break()
        elseif(nested STREQUAL "winsock")
          set(kind winsock)
        endif()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ORVYN_UNITY_KIND_${key} ${kind})
  set(${result} ${kind} PARENT_SCOPE)
endfunction()

function(orvyn_unity_batches target kind)
  set(index 0)
  foreach(source ${ARGN})
    math(EXPR batch "${index} / ${CMAKE_UNITY_BUILD_BATCH_SIZE}")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                PROPERTIES UNITY_GROUP ${kind}_${batch})
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()
