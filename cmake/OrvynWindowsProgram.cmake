# The resources a Windows program carries for the system's own use (Explorer, the task bar):
#
#   orvyn_windows_version(<target> FILE_NAME <file name> [<64-bit file name>] DESCRIPTION <text>
#                         [ICON <png> [ICON_ID <id>]])
#
# A version resource naming the program's (or library's) file (with two names, the one of this
# build's word size), a program's manifest (windows_program.manifest) and, with ICON, the
# program's icon (resource ICON_ID, 1 unless given; the system shows a file's lowest-numbered
# icon): the PNG is wrapped in an icon file as it is, which Windows reads since Vista. The PNG may
# be one that another rule of the build generates. Nothing on Linux.
#
# When this file runs as a script (cmake -P), it wraps ORVYN_ICON_PNG into ORVYN_ICON_OUTPUT.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${ORVYN_ICON_PNG}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # The PNG header's width and height (big-endian, from byte 16); 256 is written as 0.
  string(SUBSTRING "${hex}" 32 8 width_hex)
  string(SUBSTRING "${hex}" 40 8 height_hex)
  math(EXPR width "0x${width_hex} % 256")
  math(EXPR height "0x${height_hex} % 256")
  # Little-endian bytes as printf's octal escapes: one directory of one entry, the data at 22.
  function(octal_bytes out value count)
    set(text "")
    foreach(i RANGE 1 ${count})
      math(EXPR byte "${value} % 256")
      math(EXPR value "${value} / 256")
      math(EXPR d2 "${byte} / 64")
      math(EXPR d1 "(${byte} / 8) % 8")
      math(EXPR d0 "${byte} % 8")
      string(APPEND text "\\${d2}${d1}${d0}")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
  endfunction()
  set(head "")
  foreach(field "0;2" "1;2" "1;2" "${width};1" "${height};1" "0;1" "0;1" "1;2" "32;2" "${size};4"
                "22;4")
    list(GET field 0 value)
    list(GET field 1 count)
    octal_bytes(bytes ${value} ${count})
    string(APPEND head "${bytes}")
  endforeach()
  execute_process(COMMAND sh -c "printf '${head}' > \"$1\" && cat \"$2\" >> \"$1\"" sh
                          "${ORVYN_ICON_OUTPUT}" "${ORVYN_ICON_PNG}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not write ${ORVYN_ICON_OUTPUT}")
  endif()
  return()
endif()

set(ORVYN_WINDOWS_PROGRAM_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(ORVYN_WINDOWS_PROGRAM_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/windows_program.manifest)

# Of a program's 32-bit and 64-bit file names, the one of this build's word size.
function(orvyn_own_file_name out name)
  set(own ${name})
  if(ARGC GREATER 2 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(own ${ARGV2})
  endif()
  set(${out} ${own} PARENT_SCOPE)
endfunction()

# A program installed under the names of its 32-bit and its 64-bit build:
#
#   orvyn_install_program(<target> DESTINATION <folder> NAMES <32-bit name> [<64-bit name>]
#                         [ONLY_64BIT])
#
# One Linux build answers to every name. A Windows build installs the name of its word size, so
# the 64-bit build and the 32-bit one installed into one folder make the whole set (a program with
# one name is a 32-bit program only); with ORVYN_64BIT_ONLY the 64-bit build answers to every name,
# for a Wine that runs no 32-bit program. A program that is ONLY_64BIT (the launcher, the updater)
# has no 32-bit build: the 64-bit build answers to both names and the 32-bit build leaves it out of
# its default targets. The program targets are listed in program_targets.txt.
function(orvyn_install_program target)
  cmake_parse_arguments(P "ONLY_64BIT" "DESTINATION" "NAMES" ${ARGN})
  set(names ${P_NAMES})
  if(ORVYN_WINDOWS AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    if(P_ONLY_64BIT)
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
      return()
    endif()
    list(GET P_NAMES 0 names)
  elseif(ORVYN_WINDOWS AND NOT ORVYN_64BIT_ONLY AND NOT P_ONLY_64BIT)
    set(names "")
    list(LENGTH P_NAMES count)
    if(count EQUAL 2)
      list(GET P_NAMES 1 names)
    endif()
  endif()
  foreach(name ${names})
    install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${P_DESTINATION} RENAME ${name})
  endforeach()
  if(names)
    orvyn_demo_installs(${target})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVYN_PROGRAM_TARGETS ${target})
endfunction()

function(orvyn_windows_version target)
  if(NOT ORVYN_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(V "" "DESCRIPTION;ICON;ICON_ID" "FILE_NAME" ${ARGN})
  orvyn_own_file_name(V_FILE_NAME ${V_FILE_NAME})
  if(NOT V_ICON_ID)
    set(V_ICON_ID 1)
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_program.rc)
  # A program (1) or a library (2), as Explorer shows it.
  get_target_property(target_type ${target} TYPE)
  set(file_type 1)
  if(target_type STREQUAL "SHARED_LIBRARY" OR target_type STREQUAL "MODULE_LIBRARY")
    set(file_type 2)
  endif()
  # A program's manifest (resource type 24, id 1), which the loader reads as it starts it.
  set(manifest_line "")
  if(file_type EQUAL 1)
    set(manifest_line "1 24 \"${ORVYN_WINDOWS_PROGRAM_MANIFEST}\"")
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${ORVYN_WINDOWS_PROGRAM_MANIFEST})
  endif()
  set(icon_line "")
  if(V_ICON)
    get_filename_component(png ${V_ICON} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(ico ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
    add_custom_command(OUTPUT ${ico}
                       COMMAND ${CMAKE_COMMAND} -DORVYN_ICON_PNG=${png} -DORVYN_ICON_OUTPUT=${ico}
                               -P ${ORVYN_WINDOWS_PROGRAM_SCRIPT}
                       DEPENDS ${png} ${ORVYN_WINDOWS_PROGRAM_SCRIPT} VERBATIM)
    set(icon_line "${V_ICON_ID} ICON \"${ico}\"")
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${ico})
  endif()
  file(WRITE ${rc}.in
"${manifest_line}
1 VERSIONINFO
FILEVERSION 1,0,0,0
PRODUCTVERSION 1,0,0,0
FILEOS 0x40004
FILETYPE ${file_type}
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904B0\"
    BEGIN
      VALUE \"FileDescription\", \"${V_DESCRIPTION}\"
      VALUE \"FileVersion\", \"1.0.0.0\"
      VALUE \"InternalName\", \"${V_FILE_NAME}\"
      VALUE \"OriginalFilename\", \"${V_FILE_NAME}\"
      VALUE \"ProductName\", \"HALCYON\"
      VALUE \"ProductVersion\", \"1.0.0.0\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
// The icon is language neutral, as the program's other resources: found whatever the system's
// language. (The manifest keeps the default language: a program may add one of its own, and two
// manifests of two languages break the linker.)
LANGUAGE 0, 0
${icon_line}
")
  configure_file(${rc}.in ${rc} COPYONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# orvyn_windows_icon(<target> <id> <png>): the square PNG as the program's icon resource <id>, as
# orvyn_windows_version wraps it (Windows only).
function(orvyn_windows_icon target id png)
  get_filename_component(png ${png} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/${target}_${id}.ico)
  add_custom_command(OUTPUT ${ico}
                     COMMAND ${CMAKE_COMMAND} -DORVYN_ICON_PNG=${png} -DORVYN_ICON_OUTPUT=${ico}
                             -P ${ORVYN_WINDOWS_PROGRAM_SCRIPT}
                     DEPENDS ${png} ${ORVYN_WINDOWS_PROGRAM_SCRIPT} VERBATIM)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_icon_${id}.rc)
  file(WRITE ${rc}.in "LANGUAGE 0, 0\n${id} ICON \"${ico}\"\n")
  configure_file(${rc}.in ${rc} COPYONLY)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${ico})
  target_sources(${target} PRIVATE ${rc})
endfunction()

# orvyn_icon_pictures(<prefix> <maker> <maker source> <library>): a program's icon drawn at 16, 48
# and 256 pixels into <prefix>_icon_<size>.png of the current build folder, by a small Linux
# program (<maker>, from <maker source> over <library>) that the Windows build runs from
# ORVYN_HOST_TOOLS: the 256-pixel picture is the program file's icon, the others its window's.
function(orvyn_icon_pictures prefix maker source library)
  if(ORVYN_WINDOWS)
    file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set(program ${ORVYN_HOST_TOOLS}/${folder}/${maker})
  else()
    add_executable(${maker} ${source})
    target_link_libraries(${maker} PRIVATE ${library})
    orvyn_host_build_tool(${maker})
    set(program ${maker})
  endif()
  foreach(size 16 48 256)
    set(picture ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_icon_${size}.png)
    add_custom_command(OUTPUT ${picture} COMMAND ${program} ${picture} ${size} DEPENDS ${program})
  endforeach()
endfunction()
