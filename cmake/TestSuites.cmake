# Registers a GoogleTest program with CTest one test suite at a time: each suite of the program is one
# CTest test, named after the suite, that runs the program with --gtest_filter=<Suite>.*. The tests of
# an area declared PROCESS_PER_TEST, and of the suites an area names ALONE_SUITES, are registered one
# test at a time instead (<Suite>.<Test>).
#
# A test per process (what gtest_discover_tests does) starts the program, its Qt application and, for
# the views, the QML engine and the module's types once per test; a process per suite starts them once
# per suite. One test of a suite is run by hand: tests_gui --gtest_filter=<Suite>.<Test>.
#
# A program holds the tests of several areas (TestPrograms.cmake). Each test is given to the area whose
# folder holds the file that defines it (GoogleTest lists the file of every test), and a suite runs in
# its area's build folder with its area's label, time limit and processors. A suite name two areas
# use is an entry per area.
#
# The suites are listed when CTest runs (the program must be built by then), from the program's
# --gtest_list_tests, and the list is kept until the program, this file or the areas' rows (their
# time limits, processors) change. A program that cannot list its tests shows as one test that
# cannot run, named after it.
#
# Included in two ways: by the build (qm_add_test_suites) and, as a script, by CTest to do the listing.

if(NOT CMAKE_SCRIPT_MODE_FILE AND NOT QM_SUITES_LISTING)
  set(QM_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

  # qm_add_test_suites(<target> AREAS <row>... [ENVIRONMENT <VAR=value>...])
  # A row describes an area: "<source folder>|<build folder>|<label>|<time limit of a test>|
  # <processors>|<1: a process per test; 0: per suite; else the suites run a process per test, joined
  # by ':'>".
  function(qm_add_test_suites TARGET)
    cmake_parse_arguments(ARG "" "" "AREAS;ENVIRONMENT" ${ARGN})
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}")
    set(list_file "${base}_suites.cmake")
    string(REPLACE ";" "," areas "${ARG_AREAS}")
    string(CONCAT content
      "if(EXISTS [==[$<TARGET_FILE:${TARGET}>]==])\n"
      "  if(NOT EXISTS [==[${list_file}]==] OR\n"
      "     NOT [==[${list_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${TARGET}>]==] OR\n"
      "     NOT [==[${list_file}]==] IS_NEWER_THAN [==[${QM_TEST_SUITES_SCRIPT}]==] OR\n"
      "     NOT [==[${list_file}]==] IS_NEWER_THAN [==[${base}_suites_include.cmake]==])\n"
      "    set(QM_SUITES_LISTING ON)\n"
      "    set(QM_SUITES_PROGRAM [==[$<TARGET_FILE:${TARGET}>]==])\n"
      "    set(QM_SUITES_NAME [==[${TARGET}]==])\n"
      "    set(QM_SUITES_OUTPUT [==[${list_file}]==])\n"
      "    set(QM_SUITES_AREAS [==[${areas}]==])\n"
      "    set(QM_SUITES_ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])\n"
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

# Listing, run by CTest: writes QM_SUITES_OUTPUT with one add_test per suite (or test).
set(json_file "${QM_SUITES_OUTPUT}.json")
file(REMOVE "${json_file}")
execute_process(
  COMMAND "${QM_SUITES_PROGRAM}" --gtest_list_tests "--gtest_output=json:${json_file}"
  TIMEOUT 60
  RESULT_VARIABLE status
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors)
set(out "")
if(NOT status EQUAL 0 OR NOT EXISTS "${json_file}")
  # Shown as a test that cannot run, so the run fails and says which program; rebuilding it lists again.
  message(WARNING "${QM_SUITES_PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
  string(APPEND out "add_test([==[${QM_SUITES_NAME}_NOT_LISTED]==] [==[${QM_SUITES_NAME}_NOT_LISTED]==])\n")
  file(WRITE "${QM_SUITES_OUTPUT}" "${out}")
  return()
endif()
file(READ "${json_file}" json)
file(REMOVE "${json_file}")
string(REPLACE "," ";" areas "${QM_SUITES_AREAS}")

# qm_suites_area(<out> <file>): the row (a list) of the area whose source folder holds the file;
# the first area when none does.
function(qm_suites_area OUT FILE)
  list(GET areas 0 row)
  string(REPLACE "|" ";" best "${row}")
  set(best_length -1)
  foreach(row IN LISTS areas)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 dir)
    string(LENGTH "${dir}/" length)
    string(SUBSTRING "${FILE}" 0 ${length} start)
    if(start STREQUAL "${dir}/" AND length GREATER best_length)
      set(best "${fields}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${OUT} "${best}" PARENT_SCOPE)
endfunction()

# An entry whose tests were all skipped (none passed, none failed: the summary ends with the skipped
# list) is reported skipped, not passed; e.g. a test that needs an OpenGL context where none comes up.
set(qm_suites_skipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*[\n ]*$")

# The entries that take longest: a pattern of their names and their seconds on a busy two-core
# machine. CTest starts the costliest entries first, by the times it measured on the last run
# (Testing/Temporary/CTestCostData.txt); on a run with none (a fresh clone) every entry costs the
# same and they start in the order listed, which left the six walks (tests_app is listed last) and
# the gallery's parts for the end, when the short entries that could run beside them were done. These
# figures give such a run the order a measured one has; CTest's own times replace them after a run.
set(qm_suites_costs
    "^Views[0-9]+/GalleryPart$" 80
    "^BenignArchives$" 50
    "^Walks/SessionWalkSeeds\\." 40
    "^DashboardScreenView" 35
    "^(FolderPane|DiskCardsView)$" 30
    "^(DuplicatesCardWindow|DuplicatesCardStamp|Frame)$" 20
    "^(FileNameIndex|FileListViews|PropertyListBytes)$" 12
    # The shell's suites that share a process, by their times on two busy cores.
    "^(TourWindow|SessionWalk)$" 45
    "^(SongProgramProcess|MenuBarPanelWindow|Shell)$" 25
    "^(CardArtInTheProgram|SettingsIndexPanes|GeneralPane|SingleInstanceHostile|ProgramAtRest|PaletteWindow|TrashProgram)$" 14)

# qm_suites_add(<name> <filter> <rows...>): one CTest entry, taking the labels of every row's area,
# the largest time limit and processors, and the first row's build folder.
function(qm_suites_add NAME FILTER SUITE_SCALE)
  set(labels "")
  set(timeout 0)
  set(processors 1)
  set(work "")
  foreach(row IN LISTS ARGN)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 1 bin)
    list(GET fields 2 label)
    list(GET fields 3 limit)
    list(GET fields 4 cores)
    if(NOT work)
      set(work "${bin}")
    endif()
    list(APPEND labels "${label}")
    math(EXPR limit "${limit} * ${SUITE_SCALE}")
    if(limit GREATER timeout)
      set(timeout ${limit})
    endif()
    if(cores GREATER processors)
      set(processors ${cores})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES labels)
  # The window tests that sign in run their child in a private keyring and start the loopback account
  # server on the one port the test build's account configuration names, trusting the one authority
  # file it names: two at once would meet there (one's authority written over the other's). An entry
  # is such a test alone or the suite that holds one (qm_suite_in_keyring, set by the listing below).
  set(lock "")
  if(NAME MATCHES "\\.InAPrivateKeyring$" OR qm_suite_in_keyring)
    set(lock " RESOURCE_LOCK account-loopback")
  endif()
  set(cost "")
  set(pattern "")
  foreach(field IN LISTS qm_suites_costs)
    if(NOT pattern)
      set(pattern "${field}")
      continue()
    endif()
    if(NOT cost AND NAME MATCHES "${pattern}")
      set(cost " COST ${field}")
    endif()
    set(pattern "")
  endforeach()
  string(APPEND out
    "add_test([==[${NAME}]==] [==[${QM_SUITES_PROGRAM}]==] [==[--gtest_filter=${FILTER}]==])\n"
    "set_tests_properties([==[${NAME}]==] PROPERTIES WORKING_DIRECTORY [==[${work}]==]"
    " LABELS [==[${labels}]==] TIMEOUT [==[${timeout}]==] PROCESSORS [==[${processors}]==]"
    " ENVIRONMENT [==[${QM_SUITES_ENVIRONMENT}]==] SKIP_REGULAR_EXPRESSION [==[${qm_suites_skipped}]==]${lock}${cost})\n")
  set(out "${out}" PARENT_SCOPE)
endfunction()

string(JSON suite_count LENGTH "${json}" testsuites)
math(EXPR last_suite "${suite_count} - 1")
foreach(i RANGE ${last_suite})
  if(suite_count EQUAL 0)
    break()
  endif()
  string(JSON suite_json GET "${json}" testsuites ${i})
  string(JSON suite GET "${suite_json}" name)
  string(JSON test_count LENGTH "${suite_json}" testsuite)
  math(EXPR last_test "${test_count} - 1")
  # A suite all of whose tests are disabled runs nothing and is left out.
  set(suite_rows "")
  set(qm_suite_in_keyring FALSE)
  foreach(j RANGE ${last_test})
    string(JSON test GET "${suite_json}" testsuite ${j} name)
    string(JSON file GET "${suite_json}" testsuite ${j} file)
    if(test STREQUAL "InAPrivateKeyring")
      set(qm_suite_in_keyring TRUE)   # for the suite's own entry, added after this loop
    endif()
    if(test MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_|/DISABLED_")
      continue()
    endif()
    qm_suites_area(fields "${file}")
    string(REPLACE ";" "|" row "${fields}")
    list(GET fields 5 alone)
    string(REPLACE ":" ";" alone_suites "${alone}")
    list(FIND alone_suites "${suite}" named)
    if(alone STREQUAL "1" OR NOT named EQUAL -1)
      # A process per test: named and filtered as the test itself.
      qm_suites_add("${suite}.${test}" "${suite}.${test}" 1 "${row}")
    else()
      list(FIND suite_rows "${row}" at)
      if(at EQUAL -1)
        list(LENGTH suite_rows at)
        list(APPEND suite_rows "${row}")
        set(tests_${at} "")
      endif()
      list(APPEND tests_${at} "${suite}.${test}")
    endif()
  endforeach()
  # A suite runs its tests one after another in one process: its time limit is the tests' together.
  # A suite whose tests come from two areas (a name both use) runs as an entry per area, as it did
  # when each area was a program: the second named "<Suite> (<area>)".
  list(LENGTH suite_rows areas_count)
  if(areas_count EQUAL 1)
    qm_suites_add("${suite}" "${suite}.*" 3 ${suite_rows})
  elseif(areas_count GREATER 1)
    math(EXPR last_row "${areas_count} - 1")
    foreach(k RANGE ${last_row})
      list(GET suite_rows ${k} row)
      string(REPLACE ";" ":" filter "${tests_${k}}")
      set(name "${suite}")
      if(k GREATER 0)
        string(REPLACE "|" ";" fields "${row}")
        list(GET fields 2 label)
        set(name "${suite} (${label})")
      endif()
      qm_suites_add("${name}" "${filter}" 3 "${row}")
    endforeach()
  endif()
endforeach()
file(WRITE "${QM_SUITES_OUTPUT}" "${out}")
