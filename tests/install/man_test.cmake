# Each page must render with `man -l` to some text and without a warning.
if(NOT PAGES)
  message(FATAL_ERROR "no manual pages found")
endif()
set(ENV{MANWIDTH} 80)
foreach(page ${PAGES})
  execute_process(COMMAND man --warnings=w -l -Tutf8 ${page}
    RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR text STREQUAL "")
    message(FATAL_ERROR "${page}: man -l failed (status ${status}):\n${warnings}")
  endif()
endforeach()
