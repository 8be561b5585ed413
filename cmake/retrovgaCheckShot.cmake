# The test of retrovga_add_shot_test (retrovgaShotTest.cmake), run as
#   cmake -DPROGRAM=... -DSCRIPT=... [-DOPTIONS=...] -DSHOTS=... -DEXPECTED=... -P retrovgaCheckShot.cmake
# Runs PROGRAM headless with SCRIPT and OPTIONS, shots in SHOTS (emptied
# first, so a shot left by an earlier run cannot pass for a new one), and
# compares each picture of EXPECTED with the shot of its file name.
file(REMOVE_RECURSE ${SHOTS})
execute_process(COMMAND ${PROGRAM} --headless --script ${SCRIPT} --shots ${SHOTS} ${OPTIONS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}")
endif()
set(failures "")
foreach(expected ${EXPECTED})
  cmake_path(GET expected FILENAME name)
  set(shot ${SHOTS}/${name})
  if(NOT EXISTS ${shot})
    string(APPEND failures "the script took no shot ${name} (${shot}), which ${expected} expects\n")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${shot} ${expected} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    string(APPEND failures "${shot} differs from ${expected}: look at it, and copy it over ${expected} if it is right\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
