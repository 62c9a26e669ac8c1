# cmake -DCASE=name -DSOURCE_DIR=... -DBINARY_DIR=... -DRUNTIME=... -P run_case.cmake
cmake_minimum_required(VERSION 3.25)
#
# Runs one row of cases.txt: the check on its fixture, which must pass or
# fail as the row says and print each of the row's texts (none of its
# "!" texts).

set(here "${CMAKE_CURRENT_LIST_DIR}")
set(top "${here}/../..")
file(STRINGS "${here}/cases.txt" rows REGEX "^${CASE}\\|")
list(LENGTH rows count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cases.txt has ${count} rows named ${CASE}")
endif()
string(REPLACE "|" ";" fields "${rows}")
list(POP_FRONT fields name check fixture pending result)
if(pending)
  set(pending "${here}/${pending}")
endif()

if(check STREQUAL "includes")
  set(command ${CMAKE_COMMAND} -DLAYERS=${here}/includes/layers.txt
    -DSOURCE_DIR=${here}/includes/${fixture} -DPENDING=${pending} -P ${top}/cmake/check_layers.cmake)
else()
  set(command sh ${top}/cmake/check_symbols.sh ${BINARY_DIR}/${fixture}.txt ${RUNTIME}
    ${top}/cmake/sealed_runtime.txt ${pending})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")

set(faults "")
if(result STREQUAL "pass" AND NOT code EQUAL 0)
  list(APPEND faults "the check failed where it should pass")
elseif(result STREQUAL "fail" AND code EQUAL 0)
  list(APPEND faults "the check passed where it should fail")
endif()
foreach(text IN LISTS fields)
  if(text MATCHES "^!(.*)")
    string(FIND "${out}" "${CMAKE_MATCH_1}" at)
    if(NOT at EQUAL -1)
      list(APPEND faults "the output names ${CMAKE_MATCH_1}, which it should not")
    endif()
  else()
    string(FIND "${out}" "${text}" at)
    if(at EQUAL -1)
      list(APPEND faults "the output lacks: ${text}")
    endif()
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "${CASE}:\n  ${shown}")
endif()
