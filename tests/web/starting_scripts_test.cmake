# Runs every starting script of the playground with the native gfxsh,
# headless, in a scratch folder (a script may write files): each must end
# with status 0 and say nothing on standard error, so that the page never
# greets anyone with an error.
file(GLOB scripts ${SCRIPTS_DIR}/*.gfx)
if(NOT scripts)
  message(FATAL_ERROR "no starting scripts in ${SCRIPTS_DIR}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(script ${scripts})
  execute_process(COMMAND ${GFXSH} --headless ${script} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR errors)
    message(SEND_ERROR "${script}: status ${status}\n${errors}")
  endif()
endforeach()
