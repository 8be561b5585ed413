# Every app answers --help (usage, host options, examples) and --version on
# standard output with status 0, and rejects an unknown option with one line
# on standard error and status 2, before any program runs.
set(failures "")
foreach(app ${APPS})
  set(path ${BIN_DIR}/${app})

  execute_process(COMMAND ${path} --help RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "^Usage: ${app} "
     OR NOT out MATCHES "\n  --headless " OR NOT out MATCHES "\nExamples:\n")
    string(APPEND failures "${app} --help: status ${status}\n${out}${err}\n")
  endif()

  execute_process(COMMAND ${path} --version RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${app} (retrovga) ${VERSION}\n")
    string(APPEND failures "${app} --version: status ${status}\n${out}${err}\n")
  endif()

  execute_process(COMMAND ${path} --headless --no-such-option
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 2 OR NOT err MATCHES "^[^\n]*--no-such-option[^\n]*\n$")
    string(APPEND failures "${app} --no-such-option: status ${status}, not one line on stderr\n${err}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
