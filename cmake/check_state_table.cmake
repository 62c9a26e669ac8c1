# cmake -DLIBRARIES=layer_archives.txt -DTABLE=README.md -DNM=nm -P check_state_table.cmake
#
# LIBRARIES is the layer fence's list, one layer a line: target|archive|...
#
# Every writable object that the product libraries define (.data, .bss and
# their thread-local kin; .data.rel.ro is read-only once loaded) must be named
# in the first column of the table under the "Program-wide state" heading, in
# backticks, and every name there must still be such an object. Names are
# compared as nm -C gives them, without "(anonymous namespace)::" and ABI tags;
# the compiler's own objects (guard variables, vtables, type information,
# the unwinder's DW.ref pointers, sanitizer records) are left out.

cmake_policy(VERSION 3.25)

file(STRINGS "${LIBRARIES}" layers)
set(symbols "")
foreach(layer IN LISTS layers)
  string(REPLACE "|" ";" fields "${layer}")
  list(GET fields 1 archive)
  execute_process(COMMAND ${NM} -C --defined-only --format=sysv "${archive}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${archive}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^|]+)\\|[^|]*\\|[^|]*\\|[^|]*\\|[^|]*\\|[^|]*\\| *([^ |]+) *$")
      continue()
    endif()
    string(STRIP "${CMAKE_MATCH_1}" name)
    set(section "${CMAKE_MATCH_2}")
    if(NOT section MATCHES "^\\.(bss|data|tbss|tdata)" OR section MATCHES "^\\.data\\.rel\\.ro")
      continue()
    endif()
    if(name MATCHES "^(guard variable for |vtable for |typeinfo for |typeinfo name for |VTT for |DW\\.ref\\.|_+asan|_+odr_asan|_+sancov|\\.)")
      continue()
    endif()
    string(REPLACE "(anonymous namespace)::" "" name "${name}")
    string(REPLACE "[abi:cxx11]" "" name "${name}")
    list(APPEND symbols "${name}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES symbols)

file(STRINGS "${TABLE}" readme)
set(named "")
set(in_section FALSE)
foreach(line IN LISTS readme)
  if(line MATCHES "^#+ ")
    set(in_section FALSE)
    if(line MATCHES "^#+ Program-wide state$")
      set(in_section TRUE)
    endif()
  elseif(in_section AND line MATCHES "^\\|([^|]*)\\|")
    string(REGEX MATCHALL "`[^`]+`" codes "${CMAKE_MATCH_1}")
    foreach(code IN LISTS codes)
      string(REPLACE "`" "" code "${code}")
      list(APPEND named "${code}")
    endforeach()
  endif()
endforeach()
if(NOT named)
  message(FATAL_ERROR "${TABLE} has no table under a \"Program-wide state\" heading")
endif()

set(failures 0)
foreach(symbol IN LISTS symbols)
  if(NOT symbol IN_LIST named)
    message(SEND_ERROR "program-wide state missing from the table: `${symbol}`")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
foreach(name IN LISTS named)
  if(NOT name IN_LIST symbols)
    message(SEND_ERROR "the table names `${name}`, which no library defines as writable state")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} difference(s) between the state table and the libraries")
endif()
list(LENGTH symbols count)
message(STATUS "the state table names all ${count} writable objects of the product libraries")
