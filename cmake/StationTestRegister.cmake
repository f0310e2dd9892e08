# Run by ctest (a test include file written by station_test): registers one test binary's cases,
# one ctest entry per GoogleTest test suite, named "<binary>:<suite>" and running
# "<binary> --gtest_filter=<suite>.*". The cases of a suite share one process: one start of the
# program, one test database, instead of one of each per case. A failing entry's output names
# the failing cases ("[  FAILED  ]" lines, repeated at its end); a single case runs with
# "<binary> --gtest_filter=<suite>.<case>".
#
# Set by the include file: STATION_TEST_NAME, STATION_TEST_BINARY, STATION_TEST_DIR (working
# folder), STATION_TEST_ENV, STATION_TEST_LABELS, STATION_TEST_CASE_TIMEOUT (seconds one case may
# run; the binary's watchdog fails a hung case by name after that long), STATION_TEST_CASE_COST
# (seconds a case takes, empty when unknown), STATION_TEST_SPLIT (suites whose cases get one entry
# each, "<binary>:<suite>.<case>": slow cases that wait most of their time, which a parallel ctest
# then runs side by side instead of one after the other), STATION_TEST_CORES (the cores an entry of
# a whole-program test takes, 0 for any other entry).
#
# Read from the environment of the ctest run (scripts/test.sh sets them from the machine), for the
# entries of a whole-program test only: STATION_TEST_LOAD_FACTOR stretches the case time-out (and
# ctest's own), as it stretches the waits on the program (tests/support/fwk/WaitFor.h). Those waits
# and the binary's watchdog also follow the load as it rises while a case runs, up to the factor of
# a machine loaded to 10 (STATION_TEST_FOLLOW_LOAD=1 in the entry's environment): ctest's own
# time-out leaves room for that;
# STATION_TEST_JOBS and STATION_TEST_CPUS, ctest's parallel level and the cores it runs on, turn
# the entry's cores into ctest's PROCESSORS (its share of the parallel level: twice its cores when
# they are not set). Any other entry counts as one slot and keeps its time-outs.
#
# The list of suites is kept next to the binary and made again when the binary is newer or the
# suites to split changed.
set(_name "${STATION_TEST_NAME}")
set(_bin "${STATION_TEST_BINARY}")
if(NOT EXISTS "${_bin}")
  add_test("${_name}_NOT_BUILT" "${_name}_NOT_BUILT")
  set_tests_properties("${_name}_NOT_BUILT" PROPERTIES FIXTURES_REQUIRED checkout)
  return()
endif()

set(_list "${STATION_TEST_DIR}/${_name}_suites.cmake")
set(_station_split_made)
if(EXISTS "${_list}")
  include("${_list}")
endif()
if(NOT EXISTS "${_list}" OR "${_bin}" IS_NEWER_THAN "${_list}" OR NOT "${_station_split_made}" STREQUAL "${STATION_TEST_SPLIT}")
  execute_process(COMMAND "${_bin}" --gtest_list_tests
    WORKING_DIRECTORY "${STATION_TEST_DIR}"
    TIMEOUT 60
    OUTPUT_VARIABLE _out
    ERROR_VARIABLE _err
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    # Left for the next ctest to try again; this one reports why.
    file(REMOVE "${_list}")
    string(REPLACE "\n" " " _err "${_err}")
    add_test("${_name}_NOT_LISTED" "${CMAKE_COMMAND}" -E echo
      "${_bin} --gtest_list_tests failed (${_rc}): ${_err}")
    set_tests_properties("${_name}_NOT_LISTED" PROPERTIES WILL_FAIL TRUE FIXTURES_REQUIRED checkout)
    return()
  endif()
  # "Suite." lines, each followed by its "  Case" lines; parameters follow a "#". Names hold only
  # letters, digits, "_" and "/", so everything else (brackets, semicolons of a parameter's
  # printout, other output of the program) is dropped before the lines are read.
  string(REGEX REPLACE "[ ]*#[^\n]*" "" _out "${_out}")
  string(REGEX REPLACE "[^A-Za-z0-9_/.\n ]" "" _out "${_out}")
  string(REPLACE "\n" ";" _lines "${_out}")
  set(_suites)
  set(_suite)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([A-Za-z0-9_/]+)\\.$")
      set(_suite "${CMAKE_MATCH_1}")
      if(_suite MATCHES "^DISABLED_|/DISABLED_")
        set(_suite)
      else()
        list(APPEND _suites "${_suite}")
        set(_cases_${_suite} 0)
        set(_names_${_suite})
      endif()
    elseif(_suite AND _line MATCHES "^  [A-Za-z0-9_/]+$" AND NOT _line MATCHES "^  DISABLED_")
      math(EXPR _cases_${_suite} "${_cases_${_suite}} + 1")
      string(STRIP "${_line}" _case)
      list(APPEND _names_${_suite} "${_suite}.${_case}")
    endif()
  endforeach()
  set(_text "")
  foreach(_suite IN LISTS _suites)
    # (list(FIND): ctest reads this file without the policies that allow if(... IN_LIST ...).)
    list(FIND STATION_TEST_SPLIT "${_suite}" _split)
    if(_split GREATER -1)
      foreach(_case IN LISTS _names_${_suite})
        string(APPEND _text "list(APPEND _station_suites [==[${_case}]==] 1)\n")
      endforeach()
    elseif(_cases_${_suite} GREATER 0)
      string(APPEND _text "list(APPEND _station_suites [==[${_suite}]==] ${_cases_${_suite}})\n")
    endif()
  endforeach()
  file(WRITE "${_list}" "set(_station_suites)\nset(_station_split_made [==[${STATION_TEST_SPLIT}]==])\n${_text}")
endif()

include("${_list}")

# A positive whole number from the environment, or the default (a value that is none is named once
# per ctest run, by the binary that met it first).
function(_station_env_number OUT NAME DEFAULT)
  set(_value "$ENV{${NAME}}")
  if(_value STREQUAL "")
    set(_value ${DEFAULT})
  elseif(NOT _value MATCHES "^[1-9][0-9]?[0-9]?$")
    get_property(_named GLOBAL PROPERTY _station_env_named_${NAME})
    if(NOT _named)
      message(WARNING "${NAME}=\"${_value}\" is no whole number from 1 to 999: ${DEFAULT} is used")
      set_property(GLOBAL PROPERTY _station_env_named_${NAME} 1)
    endif()
    set(_value ${DEFAULT})
  endif()
  set(${OUT} ${_value} PARENT_SCOPE)
endfunction()
set(_case_timeout ${STATION_TEST_CASE_TIMEOUT})
set(_processors 1)
set(_room 1)
set(_follow)
if(STATION_TEST_CORES GREATER 0)
  _station_env_number(_factor STATION_TEST_LOAD_FACTOR 1)
  math(EXPR _case_timeout "${STATION_TEST_CASE_TIMEOUT} * ${_factor}")
  # The room for the load to rise to 10 while the entry runs (its cases' bounds grow with it).
  math(EXPR _room "(10 + ${_factor} - 1) / ${_factor}")
  set(_follow "STATION_TEST_FOLLOW_LOAD=1")
  _station_env_number(_jobs STATION_TEST_JOBS 2)
  _station_env_number(_cpus STATION_TEST_CPUS 1)
  math(EXPR _processors "(${STATION_TEST_CORES} * ${_jobs} + ${_cpus} - 1) / ${_cpus}")
endif()
set(_env ${STATION_TEST_ENV} "STATION_TEST_CASE_TIMEOUT=${_case_timeout}" ${_follow})
# A command put before every entry's (scripts/build-cost.sh measures each entry's CPU time so).
separate_arguments(_launcher UNIX_COMMAND "$ENV{STATION_TEST_LAUNCHER}")
while(_station_suites)
  list(POP_FRONT _station_suites _suite _cases)
  set(_test "${_name}:${_suite}")
  # A split suite's entry is one case ("<suite>.<case>"), any other a whole suite.
  if(_suite MATCHES "\\.")
    set(_filter "${_suite}")
  else()
    set(_filter "${_suite}.*")
  endif()
  add_test("${_test}" ${_launcher} "${_bin}" "--gtest_filter=${_filter}")
  # The watchdog bounds every case and the program's end; ctest's own time-out is the sum, for a
  # program that could not even run its watchdog (with the room for a rising load).
  math(EXPR _timeout "${_case_timeout} * (${_cases} + 1) * ${_room}")
  set_tests_properties("${_test}" PROPERTIES
    WORKING_DIRECTORY "${STATION_TEST_DIR}"
    ENVIRONMENT "${_env}"
    LABELS "${STATION_TEST_LABELS}"
    TIMEOUT ${_timeout}
    PROCESSORS ${_processors}
    SKIP_REGULAR_EXPRESSION "station-test: every case skipped"
    # The checkout is compared with the one the suite found after every entry (tests/tree/).
    FIXTURES_REQUIRED checkout)
  if(STATION_TEST_CASE_COST)
    math(EXPR _cost "${STATION_TEST_CASE_COST} * ${_cases}")
    set_tests_properties("${_test}" PROPERTIES COST ${_cost})
  endif()
endwhile()
