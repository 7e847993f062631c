# Runs qvelhost with ARGS (a ;-list), then checks its exit code against CODE and that its output
# (stdout and stderr together) matches every regular expression of LINES (a |-separated list).
separate_arguments(args NATIVE_COMMAND "${ARGS}")
execute_process(COMMAND ${QVELHOST} ${args} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT code STREQUAL "${CODE}")
  message(FATAL_ERROR "qvelhost ${ARGS}: exit code ${code}, expected ${CODE}\n${all}")
endif()
string(REPLACE "|" ";" lines "${LINES}")
foreach(line IN LISTS lines)
  if(NOT all MATCHES "${line}")
    message(FATAL_ERROR "qvelhost ${ARGS}: no line matches '${line}'\n${all}")
  endif()
endforeach()
