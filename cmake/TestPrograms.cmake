# How the tests are built into few programs.
#
# Each tests/ area declares its tests with qm_test() (Quillmoor.cmake) as tests_<area>. A clean build
# compiles a test batch in some 35 CPU-seconds, a third of which is reading the same Qt and
# GoogleTest headers again, and most areas hold one to three files: built one program per area, the
# tests were 60 batches, most of them part-filled, and 54 links. So the areas that share a test entry
# are compiled together, into one program per entry:
#
#   tests_core   the areas with the plain entry (QCoreApplication): Platform, Models, most of Core
#   tests_gui    the areas with the GUI entry (QGuiApplication): Theme, the Views, Core areas that draw
#   tests_app    the program's own tests (QApplication), a program of its own (one test per process)
#
# in batches of QM_TEST_BATCH files that cross area borders. Every area keeps what it declared: its
# libraries, include folders, definitions and dependencies are the joined program's, and its files see
# their own QM_TEST_SOURCE_DIR. CTest still runs each suite in a process of its own, labelled with its
# area (TestSuites.cmake finds a test's area by the file that defines it).
#
# File-private names must therefore be unique among all the tests of a program, not only of an area.

set(QM_TEST_BATCH 32 CACHE STRING "Test files per batch of a joined test program")

# qm_test_file_names(<out> <file>): the names a test file declares at namespace scope (its file-private
# helpers, constants, fixtures and types; house style does not indent a namespace's contents), read
# from the lines that start in the first column. Two files that declare the same name may not share a
# batch. A name missed here (a declaration written another way) shows as a redefinition or an
# ambiguous call when the batch compiles.
function(qm_test_file_names OUT FILE)
  file(STRINGS "${FILE}" lines REGEX "^[A-Za-z_]")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(TEST|TYPED_TEST|INSTANTIATE_|REGISTER_|namespace|using namespace|return|template|extern \"C\")")
      continue()
    elseif(line MATCHES "^(class|struct|union|enum class|enum struct|enum) +([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^using +([A-Za-z_][A-Za-z0-9_]*) *=")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(line MATCHES "([A-Za-z_][A-Za-z0-9_]*) *(\\(|=|;|\\{|\\[)")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  # Macros (Q_DECLARE_METATYPE(...) and the like) name nothing.
  list(FILTER names EXCLUDE REGEX "^[A-Z0-9_]+$")
  list(REMOVE_DUPLICATES names)
  set(${OUT} "${names}" PARENT_SCOPE)
endfunction()

# qm_test_program_options(<target> core|gui|widgets): what every test program has: the entry of its
# kind (a sandboxed HOME and the Qt application), GoogleTest, and the tests' own optimisation.
function(qm_test_program_options TARGET KIND)
  qm_test_code(${TARGET})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch every file but the batch's own counts as an included header to GCC, so each test
    # of a fixture in an anonymous namespace (a class deriving from a file-private one) was warned
    # of as a header type with internal-linkage bases: some 230 warnings that said nothing, since
    # the test class is still private to its file.
    target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
  endif()
  if(KIND STREQUAL "widgets")
    set(main qm_test_main_widgets)
  elseif(KIND STREQUAL "gui")
    set(main qm_test_main_gui)
  else()
    set(main qm_test_main)
  endif()
  target_link_libraries(${TARGET} PRIVATE ${main} GTest::gtest GTest::gmock)
  target_compile_definitions(${TARGET} PRIVATE QM_PROJECT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# qm_join_tests(<program> core|gui): builds the areas declared with that entry into <program> and
# registers their suites with CTest. Called once every area is declared.
function(qm_join_tests PROGRAM KIND)
  get_property(areas GLOBAL PROPERTY QM_TEST_AREAS_${KIND})
  if(NOT areas)
    return()
  endif()
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${PROGRAM}_batches")
  file(MAKE_DIRECTORY "${out_dir}")
  # Without unity builds (QM_UNITY=OFF) every file is compiled on its own.
  set(chunk_limit ${QM_UNITY_BATCH})
  set(batch_limit ${QM_TEST_BATCH})
  if(NOT QM_UNITY)
    set(chunk_limit 1)
    set(batch_limit 1)
  endif()
  set(seen "")
  set(own "")       # compiled on their own: headers (moc scans them) and files with their own moc
  set(batches "")
  set(batch_total 0) # batch_<i>_text, _areas, _names, _count: what batch i holds
  set(includes "")
  set(definitions "")
  set(libraries "")
  set(dependencies "")
  foreach(area IN LISTS areas)
    get_target_property(area_dir ${area} QM_TEST_DIR)
    get_target_property(base ${area} SOURCE_DIR)
    get_target_property(sources ${area} SOURCES)
    # The names the area's own headers (its fixtures) declare go with each of its chunks: two areas
    # whose fixtures define a helper of one name (an inline PrintTo, a file() maker) never share a batch.
    set(header_names "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.h$")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${base}" NORMALIZE)
        qm_test_file_names(names "${source}")
        list(APPEND header_names ${names})
      endif()
    endforeach()
    # The area's files in the batches its own program compiles them in (QM_UNITY_BATCH files, in the
    # order given), whose file-private names are known not to clash.
    set(chunk "")
    set(chunk_names ${header_names})
    set(chunk_size 0)
    set(position 0)
    list(APPEND sources "<end>")
    foreach(source IN LISTS sources)
      if(source STREQUAL "<end>" OR (source MATCHES "\\.(cpp|cc|cxx)$" AND position EQUAL chunk_limit))
        # A chunk is whole: it joins the first batch it fits in, one that would not pass QM_TEST_BATCH
        # files, holds no other chunk of this area and no file declaring a name one of the chunk's
        # does; else it opens a batch. (Closing the open batch at the first misfit left a third of the
        # batches part-filled, and each batch reads the Qt and GoogleTest headers again.)
        if(chunk_size GREATER 0)
          set(fit -1)
          set(i 0)
          while(i LESS batch_total)
            math(EXPR total "${batch_${i}_count} + ${chunk_size}")
            set(clash OFF)
            if(total GREATER batch_limit OR area IN_LIST batch_${i}_areas)
              set(clash ON)
            else()
              foreach(name IN LISTS chunk_names)
                if(name IN_LIST batch_${i}_names)
                  set(clash ON)
                  break()
                endif()
              endforeach()
            endif()
            if(NOT clash)
              set(fit ${i})
              break()
            endif()
            math(EXPR i "${i} + 1")
          endwhile()
          if(fit EQUAL -1)
            set(fit ${batch_total})
            math(EXPR batch_total "${batch_total} + 1")
            set(batch_${fit}_text "")
            set(batch_${fit}_areas "")
            set(batch_${fit}_names "")
            set(batch_${fit}_count 0)
          endif()
          string(APPEND batch_${fit}_text "${chunk}")
          list(APPEND batch_${fit}_areas ${area})
          list(APPEND batch_${fit}_names ${chunk_names})
          math(EXPR batch_${fit}_count "${batch_${fit}_count} + ${chunk_size}")
        endif()
        set(chunk "")
        set(chunk_names ${header_names})
        set(chunk_size 0)
        set(position 0)
        if(source STREQUAL "<end>")
          break()
        endif()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${base}" NORMALIZE)
      set(compiled ON)
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
        set(compiled OFF)
      else()
        # A file that includes its own moc output must be seen by AUTOMOC, which reads only the
        # program's own sources; it still counts in its area's batch.
        math(EXPR position "${position} + 1")
        file(STRINGS "${source}" moc REGEX "Q_OBJECT|Q_GADGET" LIMIT_COUNT 1)
        if(moc)
          set(compiled OFF)
          if(NOT source IN_LIST seen)
            set_source_files_properties("${source}" PROPERTIES COMPILE_DEFINITIONS QM_TEST_SOURCE_DIR="${area_dir}")
          endif()
        endif()
      endif()
      if(source IN_LIST seen)
        continue()
      endif()
      list(APPEND seen "${source}")
      if(NOT compiled)
        list(APPEND own "${source}")
        continue()
      endif()
      string(APPEND chunk "#define QM_TEST_SOURCE_DIR \"${area_dir}\"\n#include \"${source}\"\n"
                          "#undef QM_TEST_SOURCE_DIR\n")
      math(EXPR chunk_size "${chunk_size} + 1")
      qm_test_file_names(names "${source}")
      list(APPEND chunk_names ${names})
    endforeach()
    foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
      get_target_property(values ${area} ${property})
      if(NOT values)
        continue()
      endif()
      if(property STREQUAL "INCLUDE_DIRECTORIES")
        list(APPEND includes ${values})
      elseif(property STREQUAL "COMPILE_DEFINITIONS")
        list(FILTER values EXCLUDE REGEX "^QM_TEST_SOURCE_DIR=")
        list(APPEND definitions ${values})
      elseif(property STREQUAL "LINK_LIBRARIES")
        list(APPEND libraries ${values})
      else()
        list(APPEND dependencies ${values})
      endif()
    endforeach()
  endforeach()
  set(i 0)
  while(i LESS batch_total)
    qm_write_batch("${out_dir}/batch_${i}.cpp" "${batch_${i}_text}")
    list(APPEND batches "${out_dir}/batch_${i}.cpp")
    math(EXPR i "${i} + 1")
  endwhile()
  foreach(name IN ITEMS includes definitions libraries dependencies)
    list(REMOVE_DUPLICATES ${name})
  endforeach()

  add_executable(${PROGRAM} ${batches} ${own})
  qm_test_program_options(${PROGRAM} ${KIND})
  target_include_directories(${PROGRAM} PRIVATE ${includes})
  target_compile_definitions(${PROGRAM} PRIVATE ${definitions})
  target_link_libraries(${PROGRAM} PRIVATE ${libraries})
  if(dependencies)
    add_dependencies(${PROGRAM} ${dependencies})
  endif()
  qm_register_tests(${PROGRAM} ${areas})
endfunction()

# qm_write_batch(<file> <includes>): writes a batch, leaving it untouched (and not rebuilt) when its
# content is the same.
function(qm_write_batch FILE CONTENT)
  file(WRITE "${FILE}.new" "// Generated by cmake/TestPrograms.cmake: test files compiled as one.\n${CONTENT}")
  file(COPY_FILE "${FILE}.new" "${FILE}" ONLY_IF_DIFFERENT)
  file(REMOVE "${FILE}.new")
endfunction()

# qm_register_tests(<program> <area target>...): registers the program's tests with CTest, a suite
# (or a test, for PROCESS_PER_TEST areas and ALONE_SUITES) per entry, each labelled with the areas its tests come from.
function(qm_register_tests PROGRAM)
  set(table "")
  foreach(area IN LISTS ARGN)
    set(row "")
    foreach(property QM_TEST_DIR BINARY_DIR QM_TEST_LABEL QM_TEST_TIMEOUT QM_TEST_PROCESSORS QM_TEST_PER_TEST)
      get_target_property(value ${area} ${property})
      if(property STREQUAL "QM_TEST_PER_TEST")
        # 1: every test alone; 0: suite by suite; else the suites whose tests run alone, joined by ':'.
        get_target_property(alone ${area} QM_TEST_ALONE_SUITES)
        if(value OR NOT QM_CTEST_BY_SUITE)
          set(value 1)
        elseif(alone)
          string(REPLACE ";" ":" value "${alone}")
        else()
          set(value 0)
        endif()
      endif()
      list(APPEND row "${value}")
    endforeach()
    string(REPLACE ";" "|" row "${row}")
    list(APPEND table "${row}")
  endforeach()
  qm_add_test_suites(${PROGRAM} AREAS ${table}
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen" "QT_QUICK_BACKEND=software")
endfunction()
