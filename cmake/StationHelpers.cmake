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

# station_library(NAME DIR [RECURSE] LIBS ...): a static library of every .cpp in DIR.
function(station_library NAME DIR)
  cmake_parse_arguments(A "RECURSE" "" "LIBS" ${ARGN})
  if(A_RECURSE)
    file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${DIR}/*.cpp")
  else()
    file(GLOB _src CONFIGURE_DEPENDS "${DIR}/*.cpp")
  endif()
  add_library(${NAME} STATIC ${_src})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src/terminal)
  target_link_libraries(${NAME} PUBLIC ${A_LIBS})
endfunction()

# station_test(NAME SOURCES ... LIBS ... [LABELS ...] [ENV ...]): one GoogleTest binary,
# its cases discovered for ctest. Every test runs with reboot, restart and power-off made harmless.
function(station_test NAME)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${NAME} ${A_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${A_LIBS} station_test_fwk GTest::gtest GTest::gtest_main Threads::Threads)
  set(_env
    "DISABLE_REBOOT_ON_EXIT=1"
    "SHELL_CMD_RESTART=true"
    "SHELL_CMD_SHUTDOWN=true"
    "STATION_TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}"
    "STATION_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    ${A_ENV})
  gtest_discover_tests(${NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${_env}" LABELS "${A_LABELS}" TIMEOUT 300)
endfunction()
