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
  qm_unity(qm_core_${area})
  qm_use_pch(qm_core_${area} CORE)
  set_property(GLOBAL APPEND PROPERTY QM_CORE_AREAS qm_core_${area})
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake")
# CTest runs each test suite in one process (see TestSuites.cmake); OFF gives each test its own.
option(QM_CTEST_BY_SUITE "Register the tests with CTest one suite per process" ON)

# qm_test(<Area> LIBS <target>... [GUI | WIDGETS] [PROCESS_PER_TEST] [PROCESSORS <n>])
# Builds the .cpp files of one tests/ area folder (tests/Core/<Area>, tests/Views/<Area>, ...) into
# tests_<area>, registered with CTest suite by suite (PROCESS_PER_TEST: test by test). PROCESSORS:
# the cores one of its tests keeps busy, so that `ctest --parallel <cores>` starts fewer beside it.
function(qm_test AREA)
  cmake_parse_arguments(ARG "GUI;WIDGETS;PROCESS_PER_TEST" "TIMEOUT;PROCESSORS" "LIBS" ${ARGN})
  string(TOLOWER "${AREA}" area)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(tests_${area} ${sources})
  qm_unity(tests_${area})
  qm_test_code(tests_${area})
  if(QM_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch every file but the batch's own counts as an included header to GCC, so each test
    # of a fixture in an anonymous namespace (a class deriving from a file-private one) was warned
    # of as a header type with internal-linkage bases: some 230 warnings that said nothing, since
    # the test class is still private to its file.
    target_compile_options(tests_${area} PRIVATE -Wno-subobject-linkage)
  endif()
  if(ARG_WIDGETS)
    target_link_libraries(tests_${area} PRIVATE qm_test_main_widgets)
  elseif(ARG_GUI)
    target_link_libraries(tests_${area} PRIVATE qm_test_main_gui)
  else()
    target_link_libraries(tests_${area} PRIVATE qm_test_main)
  endif()
  target_link_libraries(tests_${area} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(tests_${area} PRIVATE
      QM_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
      QM_PROJECT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
  if(QM_CTEST_BY_SUITE AND NOT ARG_PROCESS_PER_TEST)
    # A suite runs its tests one after another in one process: its time limit is the tests' together.
    math(EXPR suite_timeout "${ARG_TIMEOUT} * 3")
    qm_add_test_suites(tests_${area} LABELS ${area} TIMEOUT ${suite_timeout} PROCESSORS ${ARG_PROCESSORS}
                       ENVIRONMENT ${environment})
  else()
    gtest_discover_tests(tests_${area}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${area} TIMEOUT ${ARG_TIMEOUT} PROCESSORS ${ARG_PROCESSORS} ENVIRONMENT "${environment}")
  endif()
endfunction()
