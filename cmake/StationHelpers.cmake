# Helpers shared by the subsystem, test and tool folders.

# Adds every CMakeLists.txt-bearing direct or nested sub-folder of DIR (not DIR itself).
# Lets each test group and tool live in a folder of its own without a central list.
function(station_add_subfolders DIR)
  file(GLOB_RECURSE _lists CONFIGURE_DEPENDS "${DIR}/*/CMakeLists.txt")
  list(SORT _lists)
  foreach(_l ${_lists})
    get_filename_component(_d "${_l}" DIRECTORY)
    # Only the top-most CMakeLists of a branch; nested ones are added by their parents.
    set(_nested FALSE)
    foreach(_o ${_lists})
      get_filename_component(_od "${_o}" DIRECTORY)
      if(NOT _od STREQUAL _d AND _d MATCHES "^${_od}/")
        set(_nested TRUE)
      endif()
    endforeach()
    if(NOT _nested)
      add_subdirectory("${_d}")
    endif()
  endforeach()
endfunction()

# ---- pkg-config modules -------------------------------------------------------------------------
# station_pkg(NAME [OPTIONAL] module...): the imported target PkgConfig::NAME of the pkg-config
# modules given, and NAME_FOUND. Every module is looked up once per configure, into a global
# target of its own (PkgConfig::station_pkg_<module>), whichever folders ask for it: a lookup
# starts pkg-config about twenty times, and the same SDL and FFmpeg modules are wanted in a dozen
# folders. Without OPTIONAL a missing module stops the configuration.
function(station_pkg NAME)
  cmake_parse_arguments(A "OPTIONAL" "" "" ${ARGN})
  set(_found TRUE)
  set(_targets)
  foreach(_m ${A_UNPARSED_ARGUMENTS})
    string(MAKE_C_IDENTIFIER "station_pkg_${_m}" _p)
    get_property(_tried GLOBAL PROPERTY ${_p}_TRIED)
    if(NOT _tried)
      set_property(GLOBAL PROPERTY ${_p}_TRIED TRUE)
      pkg_check_modules(${_p} QUIET IMPORTED_TARGET GLOBAL ${_m})
    endif()
    if(TARGET PkgConfig::${_p})
      list(APPEND _targets PkgConfig::${_p})
    elseif(A_OPTIONAL)
      set(_found FALSE)
    else()
      message(FATAL_ERROR "${NAME}: the pkg-config module ${_m} is missing (bash scripts/install-deps.sh)")
    endif()
  endforeach()
  if(_found AND NOT TARGET PkgConfig::${NAME})
    add_library(PkgConfig::${NAME} INTERFACE IMPORTED)
    target_link_libraries(PkgConfig::${NAME} INTERFACE ${_targets})
  endif()
  set(${NAME}_FOUND ${_found} PARENT_SCOPE)
endfunction()

# ---- precompiled headers ------------------------------------------------------------------------
# Two precompiled headers, each compiled once and reused by every target of its kind: the standard
# headers nearly every library file uses (station_pch), and GoogleTest with the same standard
# headers for the test binaries (station_test_pch). Only standard and GoogleTest headers go in, so
# a file still has to include what it uses (STATION_PCH=OFF builds without them). A header can
# only be reused under the flags it was made with: each owner takes the definitions, options and
# include directories of the targets that reuse it, and -Winvalid-pch turns a header that no
# longer fits into a warning (an error for landing) instead of a silent slow build.
set(STATION_LIBRARY_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <exception> <functional> <map> <memory> <mutex> <set> <string> <thread> <utility> <vector>)
set(STATION_TEST_PCH_HEADERS <gtest/gtest.h> ${STATION_LIBRARY_PCH_HEADERS} <filesystem> <fstream> <optional> <sstream>)

# station_pch_owner(NAME KIND LIKE TARGET... [LIBS ...]): an object library that only makes the
# precompiled header of KIND ("library" or "test") with the usage requirements of the LIKE targets
# (taken through generator expressions, so the owner waits for none of them to be built).
function(station_pch_owner NAME KIND)
  cmake_parse_arguments(A "" "" "LIKE;LIBS" ${ARGN})
  if(NOT STATION_PCH)
    return()
  endif()
  set(_src "${CMAKE_CURRENT_BINARY_DIR}/${NAME}.cpp")
  # Written only when its text changes (file(WRITE) would touch it at every configure, and the
  # object would be compiled again at every build that follows one, run.sh's included).
  file(CONFIGURE OUTPUT "${_src}" CONTENT "// Compiled only to make the precompiled header of ${NAME}.\n")
  add_library(${NAME} OBJECT "${_src}")
  foreach(_like ${A_LIKE})
    target_compile_definitions(${NAME} PRIVATE $<TARGET_PROPERTY:${_like},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(${NAME} PRIVATE $<TARGET_PROPERTY:${_like},INTERFACE_COMPILE_OPTIONS>)
    target_include_directories(${NAME} PRIVATE $<TARGET_PROPERTY:${_like},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  if(A_LIBS)
    target_link_libraries(${NAME} PRIVATE ${A_LIBS})
  endif()
  if(KIND STREQUAL "test")
    # Test binaries are executables: position-independent as executables are, at the tests' level.
    set_target_properties(${NAME} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${NAME} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} ${STATION_TEST_OPTIMIZE} ${STATION_TEST_DEBUG})
    target_precompile_headers(${NAME} PRIVATE ${STATION_TEST_PCH_HEADERS})
  else()
    target_precompile_headers(${NAME} PRIVATE ${STATION_LIBRARY_PCH_HEADERS})
  endif()
  target_compile_options(${NAME} PRIVATE -Winvalid-pch)
endfunction()

# Lets TARGET use the precompiled header of OWNER (made by station_pch_owner).
function(station_use_pch TARGET OWNER)
  if(STATION_PCH AND TARGET ${OWNER})
    target_precompile_headers(${TARGET} REUSE_FROM ${OWNER})
    target_compile_options(${TARGET} PRIVATE -Winvalid-pch)
  endif()
endfunction()

# ---- unity batches ------------------------------------------------------------------------------
# The libraries, the test binaries and their support libraries compile their sources in unity
# batches: the .cpp files of one folder, in name order, at most STATION_UNITY_BATCH per batch, are
# compiled as one unit (<build>/.../Unity/unity_<group>_cxx.cxx), so the headers they share are
# parsed once per batch instead of once per file. A batch never mixes folders, so a file added to
# a folder only moves files of that folder between batches. Files of one batch share one unit:
# two file-local helpers of the same name (an anonymous namespace, a static function) clash, and
# the compile error ends with a note that names the batch's files (cmake/compile-launcher.sh). Give
# one helper a name of its own, or build the file alone with NO_UNITY (station_library,
# station_test, station_unity). STATION_UNITY=OFF builds every file alone.
option(STATION_UNITY "Compile the libraries and test binaries in unity batches" ON)
set(STATION_UNITY_BATCH 8 CACHE STRING "Most .cpp files of one folder compiled together as one unit")

# station_unity(TARGET [NO_UNITY file...]): puts the .cpp sources of TARGET into unity batches by
# folder; the files listed (relative to the calling folder) are compiled alone.
function(station_unity TARGET)
  cmake_parse_arguments(A "" "" "NO_UNITY" ${ARGN})
  get_target_property(_srcs ${TARGET} SOURCES)
  get_target_property(_sdir ${TARGET} SOURCE_DIR)
  set(_alone)
  foreach(_f ${A_NO_UNITY})
    get_filename_component(_f "${_f}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT _f IN_LIST _srcs AND NOT EXISTS "${_f}")
      message(FATAL_ERROR "${TARGET}: NO_UNITY names ${_f}, which does not exist")
    endif()
    list(APPEND _alone "${_f}")
  endforeach()
  if(NOT STATION_UNITY)
    return()
  endif()
  set(_keys)
  foreach(_s ${_srcs})
    get_filename_component(_s "${_s}" ABSOLUTE BASE_DIR "${_sdir}")
    if(NOT _s MATCHES "\\.cpp$" OR _s IN_LIST _alone)
      continue()
    endif()
    get_filename_component(_d "${_s}" DIRECTORY)
    file(RELATIVE_PATH _d "${_sdir}" "${_d}")
    string(MAKE_C_IDENTIFIER "${TARGET}/${_d}" _key)
    list(APPEND _keys ${_key})
    list(APPEND _files_${_key} "${_s}")
  endforeach()
  if(NOT _keys)
    return()
  endif()
  list(REMOVE_DUPLICATES _keys)
  foreach(_key ${_keys})
    set(_files ${_files_${_key}})
    list(SORT _files)
    list(LENGTH _files _n)
    if(_n LESS 2)
      continue()   # a lone file is compiled as itself
    endif()
    # ceil(n / batch) batches of nearly equal size, in name order.
    math(EXPR _batches "(${_n} + ${STATION_UNITY_BATCH} - 1) / ${STATION_UNITY_BATCH}")
    set(_i 0)
    foreach(_f ${_files})
      math(EXPR _b "${_i} * ${_batches} / ${_n}")
      set_property(SOURCE "${_f}" TARGET_DIRECTORY ${TARGET} PROPERTY UNITY_GROUP "${_key}_${_b}")
      math(EXPR _i "${_i} + 1")
    endforeach()
  endforeach()
  set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# station_library(NAME DIR LIBS ... [NO_UNITY file...]): a static library of every .cpp in DIR and in its sub-folders.
# A sub-folder with a CMakeLists.txt of its own holds a library of its own: its sources stay out of
# this one and the folder is added from here (gui/ adds gui/comp/). RECURSE is accepted and is
# what happens anyway.
function(station_library NAME DIR)
  cmake_parse_arguments(A "RECURSE" "" "LIBS;NO_UNITY" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${DIR}/*.cpp")
  file(GLOB_RECURSE _lists CONFIGURE_DEPENDS "${DIR}/*/CMakeLists.txt")
  foreach(_l ${_lists})
    get_filename_component(_d "${_l}" DIRECTORY)
    list(FILTER _src EXCLUDE REGEX "^${_d}/")
  endforeach()
  add_library(${NAME} STATIC ${_src})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src/terminal)
  target_link_libraries(${NAME} PUBLIC ${A_LIBS})
  station_use_pch(${NAME} station_pch)
  station_unity(${NAME} NO_UNITY ${A_NO_UNITY})
  station_add_subfolders("${DIR}")
endfunction()

# Appends to OUT every source file (absolute path) of the targets defined in DIR and below it.
function(_station_built_sources DIR OUT)
  set(_built ${${OUT}})
  get_property(_targets DIRECTORY "${DIR}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_srcs ${_t} SOURCES)
    get_target_property(_sdir ${_t} SOURCE_DIR)
    if(NOT _srcs)
      continue()
    endif()
    foreach(_s ${_srcs})
      if(_s MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(_s "${_s}" ABSOLUTE BASE_DIR "${_sdir}")
      list(APPEND _built "${_s}")
    endforeach()
  endforeach()
  get_property(_subs DIRECTORY "${DIR}" PROPERTY SUBDIRECTORIES)
  foreach(_sub ${_subs})
    _station_built_sources("${_sub}" _built)
  endforeach()
  set(${OUT} ${_built} PARENT_SCOPE)
endfunction()

# station_check_sources(DIR ...): stops the configuration when a .cpp below one of the folders is
# built by no target, so a file dropped into a folder without a library never goes unnoticed.
# Called once every target is defined.
function(station_check_sources)
  set(_built)
  _station_built_sources("${PROJECT_SOURCE_DIR}" _built)
  set(_unbuilt)
  foreach(_dir ${ARGN})
    file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${_dir}/*.cpp")
    foreach(_f ${_all})
      if(NOT _f IN_LIST _built)
        file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${_f}")
        list(APPEND _unbuilt "${_rel}")
      endif()
    endforeach()
  endforeach()
  if(_unbuilt)
    list(JOIN _unbuilt "\n  " _text)
    message(FATAL_ERROR "These sources are built by no target (give their folder a CMakeLists.txt "
      "with station_library(...), or list them in a target):\n  ${_text}")
  endif()
endfunction()

# station_script_test(NAME add_test-arguments...): a test that runs a script or a program as it
# stands (not a GoogleTest binary of station_test), made with add_test(NAME <NAME> ...). Like every
# entry of station_test, it requires the fixture "checkout" of tests/tree/: the suite notes the
# checkout before any such test and compares it after all of them. Further properties are set by the
# caller with set_tests_properties.
function(station_script_test NAME)
  add_test(NAME ${NAME} ${ARGN})
  set_tests_properties(${NAME} PROPERTIES FIXTURES_REQUIRED checkout)
  set_property(GLOBAL APPEND PROPERTY STATION_SCRIPT_TESTS ${NAME})
endfunction()

# station_check_tests(): stops the configuration when a test was added with a bare add_test, which
# would not require the fixture "checkout" (so could run after the checkout's comparison). The
# fixture's own two tests (tree.Checkout...) are the exception. Called once every test is defined.
function(station_check_tests)
  get_property(_known GLOBAL PROPERTY STATION_SCRIPT_TESTS)
  set(_bare)
  set(_dirs "${PROJECT_SOURCE_DIR}")
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_tests DIRECTORY "${_dir}" PROPERTY TESTS)
    foreach(_t ${_tests})
      if(NOT _t IN_LIST _known AND NOT _t MATCHES "^tree\\.Checkout")
        list(APPEND _bare "${_t}")
      endif()
    endforeach()
    get_property(_subs DIRECTORY "${_dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_subs})
  endwhile()
  if(_bare)
    list(JOIN _bare ", " _text)
    message(FATAL_ERROR "Tests added with a bare add_test: ${_text}. Add them with station_script_test(...) "
      "(cmake/StationHelpers.cmake), which runs them before the checkout's comparison.")
  endif()
endfunction()

# How long one test case may run before its binary fails it as hung, in seconds: every wait in a test
# is bounded well below this, so a hang costs two minutes, not five. A group whose cases truly run
# longer carries a label listed in STATION_TEST_LABEL_TIMEOUTS ("label=seconds"; the longest of a
# test's labels counts). The sanitizer builds run several times slower and stretch both by the
# factor the tests' own waits are stretched by (tests/support/fwk/WaitFor.h). When the tests run,
# those of a whole-program test (one that carries a label of STATION_TEST_LABEL_CORES) are
# stretched once more by the machine's load factor (STATION_TEST_LOAD_FACTOR, set by
# scripts/test.sh; cmake/StationTestRegister.cmake), as the waits on its program are.
set(STATION_TEST_TIMEOUT 120)
# The run command's cases start a whole installation and then play several rounds at the
# simulator's pace; a kill case starts the whole program ten times; a screens case starts a station
# of one layout and visits its some forty screens, each once its fades are over; a blink case plays
# a station through a table of database outages, three of them a minute long.
set(STATION_TEST_LABEL_TIMEOUTS smoke=300 station=240 run=600 kill=900 screens=600 blink=900)
if(STATION_SANITIZE)
  set(STATION_TEST_TIME_FACTOR 4)
else()
  set(STATION_TEST_TIME_FACTOR 1)
endif()
# What an entry of a whole-program test takes of the machine while it runs, in cores, by label
# ("label=cores"; the largest of a test's labels counts): a station program drawing its window on
# its own X server beside its master simulator ("smoke"; about two thirds of a core measured on a
# busy machine, more while it starts), the run command's whole installation ("run"; the same, its
# simulators beside the station), the kill cases' station program started again and again
# ("kill"). Every other entry mostly waits and counts as one of ctest's
# parallel slots, of which there are two per core. A new whole-program test gets its weight by
# carrying one of these labels (scripts/check-tree.sh refuses one that starts a program without);
# cmake/StationTestRegister.cmake turns it into ctest's PROCESSORS, so "ctest -j" never starts
# more of them at once than the cores carry.
set(STATION_TEST_LABEL_CORES smoke=1 run=1 kill=1)

# The largest value that a list of "label=value" pairs gives one of the labels in ARGN, or the
# default, into OUT.
function(station_test_label_value OUT LIST DEFAULT)
  set(_value ${DEFAULT})
  foreach(_entry ${LIST})
    string(REPLACE "=" ";" _pair "${_entry}")
    list(GET _pair 0 _label)
    list(GET _pair 1 _given)
    if(_label IN_LIST ARGN AND _given GREATER _value)
      set(_value ${_given})
    endif()
  endforeach()
  set(${OUT} ${_value} PARENT_SCOPE)
endfunction()

# The time-out of a test with the labels given (see STATION_TEST_TIMEOUT) into OUT.
function(station_test_timeout OUT)
  station_test_label_value(_timeout "${STATION_TEST_LABEL_TIMEOUTS}" ${STATION_TEST_TIMEOUT} ${ARGN})
  math(EXPR _timeout "${_timeout} * ${STATION_TEST_TIME_FACTOR}")
  set(${OUT} ${_timeout} PARENT_SCOPE)
endfunction()

# station_test(NAME SOURCES ... LIBS ... [LABELS ...] [ENV ...] [NO_UNITY file...] [COST seconds]
#              [SPLIT suite...]):
# one GoogleTest binary, registered for ctest with one entry per test suite, "<NAME>:<suite>"
# (cmake/StationTestRegister.cmake): the cases of a suite run in one process, so a fixture made
# once per process (the test database) serves the whole suite. Every test runs with reboot,
# restart and power-off made harmless. Its sources compile in unity batches (station_unity) except
# those under NO_UNITY. COST, the seconds a case of the binary takes, lets a parallel ctest start
# the slow suites first on a fresh build (one without the timings of an earlier run). The suites
# under SPLIT get one entry per case, "<NAME>:<suite>.<case>": for slow cases that mostly wait (a
# whole program played through its rounds), which a parallel ctest then runs side by side.
function(station_test NAME)
  cmake_parse_arguments(A "" "COST" "SOURCES;LIBS;LABELS;ENV;NO_UNITY;SPLIT" ${ARGN})
  add_executable(${NAME} ${A_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${A_LIBS} station_test_fwk station_test_main GTest::gtest Threads::Threads)
  # Test code is built for a quick compile; the libraries under test keep the build's optimisation.
  target_compile_options(${NAME} PRIVATE ${STATION_TEST_OPTIMIZE} ${STATION_TEST_DEBUG})
  station_use_pch(${NAME} station_test_pch)
  station_unity(${NAME} NO_UNITY ${A_NO_UNITY})
  set(_env
    "DISABLE_REBOOT_ON_EXIT=1"
    "SHELL_CMD_RESTART=true"
    "SHELL_CMD_SHUTDOWN=true"
    "STATION_SERIAL_PTY_ONLY=1"
    "STATION_XORG_CONF_DIR=${CMAKE_CURRENT_BINARY_DIR}"
    "STATION_TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}"
    "STATION_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    # Mesa's software renderer draws on the thread that asks instead of starting a pool of
    # threads per window: fewer CPU-seconds for the same pixels on a machine of few cores.
    "LP_NUM_THREADS=0"
    ${A_ENV})
  # Seconds one case may run before the binary fails it as hung, and the cores an entry takes.
  station_test_timeout(_timeout ${A_LABELS})
  station_test_label_value(_cores "${STATION_TEST_LABEL_CORES}" 0 ${A_LABELS})
  # The entries are made when ctest runs, from the binary's list of cases.
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_include.cmake")
  string(CONCAT _content
    "set(STATION_TEST_NAME [==[${NAME}]==])\n"
    "set(STATION_TEST_BINARY [==[$<TARGET_FILE:${NAME}>]==])\n"
    "set(STATION_TEST_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "set(STATION_TEST_ENV [==[${_env}]==])\n"
    "set(STATION_TEST_LABELS [==[${A_LABELS}]==])\n"
    "set(STATION_TEST_CASE_TIMEOUT ${_timeout})\n"
    "set(STATION_TEST_CORES ${_cores})\n"
    "set(STATION_TEST_CASE_COST [==[${A_COST}]==])\n"
    "set(STATION_TEST_SPLIT [==[${A_SPLIT}]==])\n"
    "include([==[${PROJECT_SOURCE_DIR}/cmake/StationTestRegister.cmake]==])\n")
  file(GENERATE OUTPUT "${_include}" CONTENT "${_content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()
