# Runs PROGRAM headless with SCRIPT, shots in SHOTS, and compares the shot
# named like EXPECTED with it byte for byte.
file(REMOVE_RECURSE ${SHOTS})
execute_process(COMMAND ${PROGRAM} --headless --script ${SCRIPT} --shots ${SHOTS} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}")
endif()
get_filename_component(name ${EXPECTED} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SHOTS}/${name} ${EXPECTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${SHOTS}/${name} is not the picture of ${EXPECTED}")
endif()
