# Headless screenshot tests for programs built on retrovga, in the
# package (find_package(retrovga) brings it) and in the project's own tree.
#
#   retrovga_add_shot_test(NAME PROGRAM SCRIPT EXPECTED... [OPTIONS option...])
#
# registers the test NAME: it runs PROGRAM (a target or a path) headless
# with the script SCRIPT and the host OPTIONS (such as --adapter or
# --time-of-day, docs/host.md), in the current build folder, with its shots
# in <build folder>/shots/NAME/; it passes when the program ends with status
# 0 and every EXPECTED picture equals, byte for byte, the shot of the same
# file name. SCRIPT and EXPECTED are relative to the calling CMakeLists.txt.
# Call enable_testing() in the top CMakeLists.txt so ctest finds the test.

set(RETROVGA_CHECK_SHOT ${CMAKE_CURRENT_LIST_DIR}/retrovgaCheckShot.cmake)

function(retrovga_add_shot_test name program script)
  cmake_parse_arguments(PARSE_ARGV 3 ARG "" "" "OPTIONS")
  set(expected ${ARG_UNPARSED_ARGUMENTS})
  if(NOT expected)
    message(FATAL_ERROR "retrovga_add_shot_test(${name}): give the expected pictures after the script")
  endif()
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  cmake_path(ABSOLUTE_PATH script BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(pictures)
  foreach(picture ${expected})
    cmake_path(ABSOLUTE_PATH picture BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND pictures ${picture})
  endforeach()
  # A list inside one argument of the command keeps its separators only
  # as $<SEMICOLON>; a plain one would split the argument.
  string(REPLACE ";" "$<SEMICOLON>" pictures "${pictures}")
  string(REPLACE ";" "$<SEMICOLON>" options "${ARG_OPTIONS}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${program}" "-DSCRIPT=${script}" "-DOPTIONS=${options}"
            "-DSHOTS=${CMAKE_CURRENT_BINARY_DIR}/shots/${name}" "-DEXPECTED=${pictures}"
            -P ${RETROVGA_CHECK_SHOT}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
