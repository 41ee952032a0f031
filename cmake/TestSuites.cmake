# Registers a GoogleTest program with CTest one test suite at a time: each suite of the program is one
# CTest test, named after the suite, that runs the program with --gtest_filter=<Suite>.*.
#
# A test per process (what gtest_discover_tests does) starts the program, its Qt application and, for
# the views, the QML engine and the module's types once per test; a process per suite starts them once
# per suite. One test of a suite is run by hand: tests_<area> --gtest_filter=<Suite>.<Test>.
#
# The suites are listed when CTest runs (the program must be built by then), from the program's
# --gtest_list_tests, and the list is kept until the program or this file changes. A program that
# cannot list its tests shows as one test that cannot run, named after it.
#
# Included in two ways: by the build (qm_add_test_suites) and, as a script, by CTest to do the listing.

if(NOT CMAKE_SCRIPT_MODE_FILE AND NOT QM_SUITES_LISTING)
  set(QM_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

  # qm_add_test_suites(<target> [LABELS <label>...] [TIMEOUT <seconds>] [PROCESSORS <n>]
  #                    [ENVIRONMENT <VAR=value>...])
  function(qm_add_test_suites TARGET)
    cmake_parse_arguments(ARG "" "TIMEOUT;PROCESSORS" "LABELS;ENVIRONMENT" ${ARGN})
    if(NOT ARG_PROCESSORS)
      set(ARG_PROCESSORS 1)
    endif()
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}")
    set(list_file "${base}_suites.cmake")
    string(CONCAT content
      "if(EXISTS [==[$<TARGET_FILE:${TARGET}>]==])\n"
      "  if(NOT EXISTS [==[${list_file}]==] OR\n"
      "     NOT [==[${list_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${TARGET}>]==] OR\n"
      "     NOT [==[${list_file}]==] IS_NEWER_THAN [==[${QM_TEST_SUITES_SCRIPT}]==])\n"
      "    set(QM_SUITES_LISTING ON)\n"
      "    set(QM_SUITES_PROGRAM [==[$<TARGET_FILE:${TARGET}>]==])\n"
      "    set(QM_SUITES_NAME [==[${TARGET}]==])\n"
      "    set(QM_SUITES_OUTPUT [==[${list_file}]==])\n"
      "    set(QM_SUITES_LABELS [==[${ARG_LABELS}]==])\n"
      "    set(QM_SUITES_TIMEOUT [==[${ARG_TIMEOUT}]==])\n"
      "    set(QM_SUITES_PROCESSORS [==[${ARG_PROCESSORS}]==])\n"
      "    set(QM_SUITES_ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])\n"
      "    set(QM_SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
      "    include([==[${QM_TEST_SUITES_SCRIPT}]==])\n"
      "  endif()\n"
      "  include([==[${list_file}]==])\n"
      "else()\n"
      "  add_test(${TARGET}_NOT_BUILT ${TARGET}_NOT_BUILT)\n"
      "endif()\n")
    file(GENERATE OUTPUT "${base}_suites_include.cmake" CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_suites_include.cmake")
  endfunction()
  return()
endif()

# Listing, run by CTest: writes QM_SUITES_OUTPUT with one add_test per suite.
execute_process(
  COMMAND "${QM_SUITES_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${QM_SUITES_DIR}"
  TIMEOUT 60
  RESULT_VARIABLE status
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors)
set(out "")
if(NOT status EQUAL 0)
  # Shown as a test that cannot run, so the run fails and says which program; rebuilding it lists again.
  message(WARNING "${QM_SUITES_PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
  string(APPEND out "add_test([==[${QM_SUITES_NAME}_NOT_LISTED]==] [==[${QM_SUITES_NAME}_NOT_LISTED]==])\n")
else()
  # Parameter values printed after a test may hold ";" or brackets, which CMake's lists would not split.
  string(REGEX REPLACE "[][;]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  set(live OFF)
  set(suites "")
  # A suite line starts in the first column and ends with "." (a "  # TypeParam = ..." may follow);
  # its tests follow indented. A suite all of whose tests are disabled runs nothing and is left out.
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      if(suite AND live)
        list(APPEND suites "${suite}")
      endif()
      set(suite "${CMAKE_MATCH_1}")
      set(live OFF)
    elseif(line MATCHES "^  ([^ ]+)" AND suite)
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_|/DISABLED_")
        set(live ON)
      endif()
    endif()
  endforeach()
  if(suite AND live)
    list(APPEND suites "${suite}")
  endif()
  foreach(suite IN LISTS suites)
    string(APPEND out
      "add_test([==[${suite}]==] [==[${QM_SUITES_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${QM_SUITES_DIR}]==]"
      " LABELS [==[${QM_SUITES_LABELS}]==] TIMEOUT [==[${QM_SUITES_TIMEOUT}]==]"
      " PROCESSORS [==[${QM_SUITES_PROCESSORS}]==]"
      " ENVIRONMENT [==[${QM_SUITES_ENVIRONMENT}]==])\n")
  endforeach()
endif()
file(WRITE "${QM_SUITES_OUTPUT}" "${out}")
