# What the demo builds: only what it installs and runs, none of the test programs (scripts/test
# builds everything). scripts/demo builds the target orvyn_demo; scripts/demo --windows builds
# orvyn_demo in each Windows build and orvyn_demo_host in the Linux one. After either, cmake
# --install finds every file its rules name.
#
#   orvyn_demo_installs(<target>...)  the target of an install rule (orvyn_install_program says so
#                                     itself); every install rule's target must be named here
#   orvyn_demo_runs(<target>...)      a Linux tool the demo scripts run (the publisher, the patch
#                                     generator, the screenshot and timeline tools, the file check)
#   orvyn_host_build_tool(<target>)   a Linux program the Windows build runs to build its programs
#                                     (from ORVYN_HOST_TOOLS: the sheet compiler, the icon painters)
function(orvyn_demo_installs)
  set_property(GLOBAL APPEND PROPERTY ORVYN_DEMO_INSTALLED_TARGETS ${ARGN})
endfunction()

function(orvyn_demo_runs)
  set_property(GLOBAL APPEND PROPERTY ORVYN_DEMO_TOOL_TARGETS ${ARGN})
endfunction()

function(orvyn_host_build_tool)
  set_property(GLOBAL APPEND PROPERTY ORVYN_HOST_BUILD_TOOL_TARGETS ${ARGN})
endfunction()

# The demo's targets, once every layer has named its own.
function(orvyn_demo_targets)
  get_property(installed GLOBAL PROPERTY ORVYN_DEMO_INSTALLED_TARGETS)
  get_property(tools GLOBAL PROPERTY ORVYN_DEMO_TOOL_TARGETS)
  get_property(build_tools GLOBAL PROPERTY ORVYN_HOST_BUILD_TOOL_TARGETS)
  add_custom_target(orvyn_demo)
  if(installed OR tools)
    add_dependencies(orvyn_demo ${installed} ${tools})
  endif()
  # What the Windows demo runs of the Linux build, and what its Windows builds run to build theirs.
  if(NOT ORVYN_WINDOWS)
    add_custom_target(orvyn_demo_host)
    if(tools OR build_tools)
      add_dependencies(orvyn_demo_host ${tools} ${build_tools})
    endif()
  endif()
endfunction()
