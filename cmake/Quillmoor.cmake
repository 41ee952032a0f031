# Helpers shared by the build of every layer.
#
# Core is split into one static library per area (src/Core/<Area>) so that each area builds and is
# tested on its own; qm_core is the layer's library that gathers them all.

# qm_core_area(<Area> [DEPENDS <OtherArea>...] [LIBS <target>...])
# Builds src/Core/<Area>/*.cpp as qm_core_<area> (lower case).
function(qm_core_area AREA)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  string(TOLOWER "${AREA}" area)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(qm_core_${area} STATIC ${sources})
  target_include_directories(qm_core_${area} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  set(deps "")
  foreach(dep IN LISTS ARG_DEPENDS)
    string(TOLOWER "${dep}" d)
    list(APPEND deps qm_core_${d})
  endforeach()
  target_link_libraries(qm_core_${area} PUBLIC qm_models qm_platform ${deps} ${ARG_LIBS})
  qm_unity(qm_core_${area} BATCH ${QM_LIBRARY_UNITY_BATCH})
  qm_use_pch(qm_core_${area} CORE)
  set_property(GLOBAL APPEND PROPERTY QM_CORE_AREAS qm_core_${area})
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/TestPrograms.cmake")
# CTest runs each test suite in one process (see TestSuites.cmake); OFF gives each test its own.
option(QM_CTEST_BY_SUITE "Register the tests with CTest one suite per process" ON)

# qm_test(<Area> LIBS <target>... [GUI | WIDGETS] [PROCESS_PER_TEST] [ALONE_SUITES <Suite>...]
#         [PROCESSORS <n>] [TIMEOUT <s>])
# Declares the tests of one tests/ area folder (tests/Core/<Area>, tests/Views/<Area>, ...) as the
# program tests_<area>, labelled <area> in CTest and registered suite by suite (PROCESS_PER_TEST: test
# by test; ALONE_SUITES: those suites test by test, the others suite by suite). PROCESSORS: the cores
# one of its tests keeps busy, so that `ctest --parallel <cores>` starts fewer beside it.
#
# The full build does not build tests_<area> on its own: the areas that share a test entry (plain,
# GUI) are compiled together into one program (tests_core, tests_gui; see TestPrograms.cmake), which
# CTest runs, still one suite per process. tests_<area> stays a target (`ninja tests_browser`) for
# working on one area. WIDGETS areas are programs of their own.
function(qm_test AREA)
  cmake_parse_arguments(ARG "GUI;WIDGETS;PROCESS_PER_TEST" "TIMEOUT;PROCESSORS" "LIBS;ALONE_SUITES" ${ARGN})
  string(TOLOWER "${AREA}" area)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(ARG_WIDGETS)
    set(kind widgets)
    add_executable(tests_${area} ${sources})
  else()
    if(ARG_GUI)
      set(kind gui)
    else()
      set(kind core)
    endif()
    add_executable(tests_${area} EXCLUDE_FROM_ALL ${sources})
  endif()
  qm_unity(tests_${area})
  qm_test_program_options(tests_${area} ${kind})
  target_link_libraries(tests_${area} PRIVATE ${ARG_LIBS})
  target_compile_definitions(tests_${area} PRIVATE QM_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${QM_TEST_TIME_SCALE}")
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  set_target_properties(tests_${area} PROPERTIES
      QM_TEST_DIR "${CMAKE_CURRENT_SOURCE_DIR}" QM_TEST_LABEL ${area} QM_TEST_TIMEOUT ${ARG_TIMEOUT}
      QM_TEST_PROCESSORS ${ARG_PROCESSORS} QM_TEST_PER_TEST ${ARG_PROCESS_PER_TEST}
      QM_TEST_ALONE_SUITES "${ARG_ALONE_SUITES}")
  if(ARG_WIDGETS)
    qm_register_tests(tests_${area} tests_${area})
  else()
    set_property(GLOBAL APPEND PROPERTY QM_TEST_AREAS_${kind} tests_${area})
  endif()
endfunction()
