# How the build is kept fast: a compiler cache and a fast linker when installed, precompiled headers
# shared by every target of a kind, and unity builds per area. Included before any target is made.
#
# Each choice can be turned off (-DQM_CCACHE=OFF, -DQM_LLD=OFF, -DQM_PCH=OFF, -DQM_UNITY=OFF) to see
# what it buys; bench/build_time.sh measures a clean build and test run.

# Compiler cache: used when installed and the user has not named a launcher. Files compiled against a
# precompiled header are cached only with these sloppiness settings (ccache's own guidance for GCC).
option(QM_CCACHE "Compile through ccache when it is installed" ON)
if(QM_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  find_program(QM_CCACHE_PROGRAM ccache)
  if(QM_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${QM_CCACHE_PROGRAM}")
  endif()
endif()
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "${CMAKE_CXX_COMPILER_LAUNCHER}")
  set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_CXX_COMPILER_LAUNCHER}")
  message(STATUS "Compiling through ccache")
endif()

# Linker: lld links the test programs, with their debug information, several times faster than the
# default linker.
option(QM_LLD "Link with lld when it is installed" ON)
if(QM_LLD AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "fuse-ld=")
  find_program(QM_LLD_PROGRAM ld.lld)
  if(QM_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
    message(STATUS "Linking with lld")
  endif()
endif()

# Debug information: "lines" (-g1, the default) keeps the file and line of every instruction, which is
# what backtraces, sanitizer reports and breakpoints by line need, and leaves out where variables live.
# Tracking variables through optimised code is most of the cost of -g: a test batch compiles in 35
# CPU-seconds instead of 59 and writes a 3.9 MB object instead of 13.7 MB. "full" (-g) gives a
# debugger the variables too. "none" (-g0) is the suite's own build (./test.sh): a failing test names
# its file and line itself, and the suite's folder is not debugged or read by scripts/unity-names.py.
set(QM_DEBUG_INFO "lines" CACHE STRING "Debug information: lines (-g1), full (-g) or none (-g0)")
set_property(CACHE QM_DEBUG_INFO PROPERTY STRINGS lines full none)
if(QM_DEBUG_INFO STREQUAL "lines")
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
elseif(QM_DEBUG_INFO STREQUAL "none")
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g0>)
elseif(NOT QM_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "QM_DEBUG_INFO is lines, full or none, not '${QM_DEBUG_INFO}'")
endif()

# Optimisation of the program's own code in an optimised build (RelWithDebInfo, Release): 2 by default,
# as the program is run and measured. ./test.sh builds its own folder at 1: the suite needs no more,
# and a library or views batch compiles in a fifth to a quarter less time (one batch each, cache off,
# one core, load 18-30, user + system: dashboard 55.8 / 46.8 CPU-seconds at -O2 against 49.4 / 34.8
# at -O1, views 25.7 / 21.3 against 18.5 / 19.0, index 42.8 against 31.2; -O0 saved little more and
# loses the warnings that need optimisation).
set(QM_OPTIMIZE "2" CACHE STRING "Optimisation level of the program's code in an optimised build (1, 2, 3, s)")
set_property(CACHE QM_OPTIMIZE PROPERTY STRINGS 1 2 3 s)
if(NOT QM_OPTIMIZE MATCHES "^(1|2|3|s)$")
  message(FATAL_ERROR "QM_OPTIMIZE is 1, 2, 3 or s, not '${QM_OPTIMIZE}'")
endif()
foreach(lang C CXX)
  foreach(config RELWITHDEBINFO RELEASE)
    string(REGEX REPLACE "-O[0-9s]" "-O${QM_OPTIMIZE}" CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
  endforeach()
endforeach()

# The tests' own code (the suites, their entry and fixtures; not the code under test, which keeps the
# build type's optimisation) is optimised for debugging (-Og), which keeps the warnings that need
# optimisation (uninitialised values). A joined test batch of 32 files (tests_core's fourth, no
# debug information, cache off, the two compiles side by side pinned to a core each, load 24-26,
# user + system) took 57.4 CPU-seconds at -Og against 102.9 at -O1 (and 67.0 at -O0 against 76.5 at
# -O1 in a quieter pair): GCC's -O1 inlines and optimises GoogleTest's expanded assertions, most
# of a test's code. A library batch gains nothing from -Og (index: 32.1 against 28.9 at -O1), so the
# code under test keeps -O1 in the suite's build. Earlier: 31 CPU-seconds at -O1 against 35 at -O2.
set(QM_TEST_CODE_OPTIONS "-Og" CACHE STRING "Compile options for the tests' own code")

# qm_test_code(<target>): the target is test code.
function(qm_test_code TARGET)
  target_compile_options(${TARGET} PRIVATE ${QM_TEST_CODE_OPTIONS})
  set_target_properties(${TARGET} PROPERTIES QM_TEST_CODE ON)
endfunction()

# GCC's collector: GCC frees its own memory by collecting whenever its heap has grown by a share
# (ggc-min-expand) over a floor (ggc-min-heapsize) that it sets from the machine's memory, small on a
# small machine. With a floor of 256 MB and a share of 100 % a unity batch of the program's code is
# collected a few times instead of dozens: the same object, in 3-16 % less CPU time (pairs of the
# same batch compiled side by side, cache off, load 23-28, user + system: settings 12.4 against 14.7
# CPU-seconds, a views batch 35.7 / 39.7, index 34.2 / 35.2), for a few per cent more memory. The
# test batches, whose front end keeps most of what it allocates, gained nothing (62.3 against 59.0,
# 1.35 GB against 1.23 at their peak) and keep GCC's own setting; so does any compiler but GCC.
# -DQM_GCC_COLLECT_LESS=OFF leaves GCC's setting everywhere.
option(QM_GCC_COLLECT_LESS "Let GCC collect its memory less often in the program's code" ON)
if(QM_GCC_COLLECT_LESS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(
      "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<BOOL:$<TARGET_PROPERTY:QM_TEST_CODE>>>>:--param=ggc-min-expand=100;--param=ggc-min-heapsize=262144>")
endif()

# Sanitizers: -DQM_SANITIZE=address,undefined builds everything instrumented (scripts/sanitize.sh
# runs the suite so, in its own build folder).
set(QM_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined (empty: none)")
if(QM_SANITIZE)
  add_compile_options(-fsanitize=${QM_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  # Every check stops its test, but GCC's runtime reads suppressions only for checks built
  # recoverable: the null-argument check is, so that scripts/sanitize/ubsan.supp can name the one
  # Qt header that trips it. halt_on_error=1 (scripts/sanitize/setup.sh) still stops at any other.
  if(QM_SANITIZE MATCHES "undefined")
    add_compile_options(-fsanitize-recover=nonnull-attribute)
  endif()
  add_link_options(-fsanitize=${QM_SANITIZE})
  message(STATUS "Sanitizers: ${QM_SANITIZE}")
endif()
# The time limit of every CTest entry is its plain-build limit times this. An instrumented build runs
# every test several times slower (a 300-step session walk under address and undefined at load 18 on
# eight cores outlasted its 300 s), and an entry's own limit outranks ctest's --timeout, which only
# sets the limit of entries that have none.
if(QM_SANITIZE)
  set(QM_TEST_TIME_SCALE 4)
else()
  set(QM_TEST_TIME_SCALE 1)
endif()

# Precompiled headers: the standard library and Qt headers nearly every file includes. Each set is
# compiled once, in a small target of its own, and reused by every target of its kind (all targets
# share the project's compile options, so one precompiled header fits them all).
#
# A precompiled header is mapped whole by every file compiled against it (130-180 MB here, 2-3
# CPU-seconds of system time a file), so it pays only where the files parse much of it: the views'
# unity batches compile in 9 CPU-seconds with it against 13 without, the core areas' break even, and
# the test batches were 1.5-3 CPU-seconds slower with theirs (Qt with GoogleTest, 170-210 MB), which
# also cost two more headers to build. The tests compile without one. Measured again once the tests
# were joined into batches of 16 files (8 batches of tests_core and tests_gui, -j3, no compiler cache,
# CPU user+sys): 215 s without a header; 298 s with one per program built with the tests' own options
# (the source set, GoogleTest, QtTest: system time 22 -> 62 s), plus 39 s to build the two headers;
# 215 s with a slim one (GoogleTest and four QtCore headers, still 156 MB), plus 37 s. No gain.
option(QM_PCH "Use precompiled headers" ON)
if(QM_PCH)
  # A header that cannot be used (flags that differ from its own) is said, not silently parsed again.
  add_compile_options(-Winvalid-pch)
endif()
set(QM_PCH_STD
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <functional> <limits> <memory>
    <mutex> <optional> <string> <utility> <vector>)
set(QM_PCH_CORE
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
    <QPointer> <QSet> <QString> <QStringList> <QTimer> <QVariant>)
set(QM_PCH_GUI
    <QColor> <QGuiApplication> <QImage> <QPainter> <QQmlComponent> <QQmlEngine> <QQuickItem>
    <QQuickPaintedItem> <QQuickWindow> <QtQml/qqmlregistration.h>)

# qm_pch_base(<name> <libraries> <headers>): the target that compiles one precompiled header.
function(qm_pch_base NAME LIBS HEADERS)
  set(source "${CMAKE_BINARY_DIR}/qm_pch/${NAME}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Compiles the precompiled header ${NAME}; holds nothing of its own.\n")
  endif()
  add_library(${NAME} OBJECT "${source}")
  target_link_libraries(${NAME} PRIVATE ${LIBS})
  target_precompile_headers(${NAME} PRIVATE ${HEADERS})
  set_target_properties(${NAME} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# qm_use_pch(<target> CORE|GUI): the target reuses the precompiled header of its kind.
function(qm_use_pch TARGET KIND)
  if(NOT QM_PCH)
    return()
  endif()
  string(TOLOWER "${KIND}" kind)
  set(base qm_pch_${kind})
  if(NOT TARGET ${base})
    set(libs Qt6::Core)
    set(headers ${QM_PCH_STD} ${QM_PCH_CORE})
    if(KIND STREQUAL "GUI")
      list(APPEND libs Qt6::Gui Qt6::Qml Qt6::Quick)
      list(APPEND headers ${QM_PCH_GUI})
    elseif(NOT KIND STREQUAL "CORE")
      message(FATAL_ERROR "qm_use_pch: the kind is CORE or GUI, not '${KIND}'")
    endif()
    qm_pch_base(${base} "${libs}" "${headers}")
  endif()
  target_precompile_headers(${TARGET} REUSE_FROM ${base})
  # The file AUTOMOC gathers the target's moc output in is nearly always empty, or holds a few small
  # moc files: mapping a precompiled header of 130-180 MB costs it 3.5 CPU-seconds (mostly system
  # time) against 0.2 without, and there is one per target. Only the views' keeps it (the moc output
  # of their few headers without a source of their own; 8.1 CPU-seconds with it, 8.7 without). In the
  # core's libraries, the platform, the views and the shell the file stays nearly empty: each source whose header declares a QObject, a gadget or a namespace
  # for moc includes that header's moc output at its end (#include "moc_<name>.cpp"), compiled in the
  # source's unity batch, where the header and Qt's are already read. Gathered here, they read them
  # all again: a library's two objects (the file and its batch, cache off, load 20-25, user +
  # system) took 24.1 CPU-seconds against 18.7 so (settings), 14.0 / 10.9 (git), 33.4 / 31.6
  # (history), 22.3 / 16.1 (trash); the views' and the shell's gathered files took 58.2 and 10.4
  # CPU-seconds, their code batches and those files 539.7 before and 500.8 after (-O2 -g1, load 16-19).
  if(NOT "${TARGET}" STREQUAL "qm_views")
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_autogen/mocs_compilation.cpp"
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# Unity builds: the files of one target are compiled a batch at a time, so shared headers are read
# once per batch rather than once per file. Files that cannot share a batch carry
# SKIP_UNITY_BUILD_INCLUSION with the reason beside it.
#
# The core's libraries (the platform, models, core areas and the shell) are compiled 32 files a
# batch: each batch maps the precompiled header (2.5-7 CPU-seconds of system time), reads what the
# header leaves out once and instantiates the templates and inline functions its files share once,
# so fewer, larger batches save that much per batch dropped. Batches compiled alone and joined (no
# compiler cache, one core each of cores 2-3, niced, load 14-19, user + system CPU-seconds, peak
# memory): two views batches of 16, 29.6 + 31.1 against 43.7 (0.85 GB); four more, 141.0 alone,
# 86.3 as two of 32 (1.02 GB) and 89.5 as one of 64 (1.42 GB), no better; the platform's two, 22.7 +
# 17.6 against 30.7 (0.62 GB). Earlier, from 8 to 16: browser 18.3 + 31.0 against 32.1, platform 10.7 + 14.0 against 18.2.
# The views' code takes this size too, and their compiled QML batches of its own
# (src/Views/CMakeLists.txt). A batch of 32 stays near 1 GB at its peak, within a small machine's
# memory per job. The tools keep 8, where file-private helpers of one name meet when
# joined, but the pictures' registrations (qm_viewshot) and the shell's tests (tests_app) take 16,
# their helpers named after their files. The test areas keep 8 (QM_UNITY_BATCH): the joined test
# programs take their chunks at that size, known to share no names.
option(QM_UNITY "Compile each area in unity batches" ON)
set(QM_UNITY_BATCH 8 CACHE STRING "Files per unity batch (views, tools, test areas)")
set(QM_LIBRARY_UNITY_BATCH 32 CACHE STRING "Files per unity batch of the core's libraries")

# qm_unity(<target> [BATCH <files>])
function(qm_unity TARGET)
  cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
  if(NOT ARG_BATCH)
    set(ARG_BATCH ${QM_UNITY_BATCH})
  endif()
  if(QM_UNITY)
    set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
  endif()
endfunction()

# moc without the system headers: AUTOMOC gives moc the compiler's own include folders, and moc
# follows every #include it can resolve, so each header it ran on read some 180 headers of the C and
# C++ libraries besides Qt's. They declare no class or macro moc uses: without them the generated code
# and type descriptions of all 166 of the views' headers are the same, byte for byte, and moc takes
# about a third of the CPU time (the views' AUTOMOC step, 166 headers: some 300 CPU-seconds with them
# against about 107 without). Qt's own headers stay, which tell moc the QObject classes it meets.
# -DQM_MOC_SYSTEM_HEADERS=ON gives moc the compiler's folders again.
option(QM_MOC_SYSTEM_HEADERS "Let moc read the compiler's own include folders" OFF)
if(NOT QM_MOC_SYSTEM_HEADERS AND CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  set(QM_MOC_SYSTEM_PATTERNS "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    list(APPEND QM_MOC_SYSTEM_PATTERNS "\"-I${dir}\"")
  endforeach()
  list(JOIN QM_MOC_SYSTEM_PATTERNS "|" QM_MOC_SYSTEM_PATTERNS)
  set(QM_MOC_WRAPPER "${CMAKE_BINARY_DIR}/qm_moc/moc")
endif()

# qm_moc_without_system_headers(<directory>): every AUTOMOC target made in the directory and below runs
# moc through that wrapper. Called once all targets are made.
function(qm_moc_without_system_headers DIR)
  if(NOT QM_MOC_WRAPPER OR NOT TARGET Qt6::moc)
    return()
  endif()
  if(NOT EXISTS "${QM_MOC_WRAPPER}")
    get_target_property(QM_MOC_PROGRAM Qt6::moc IMPORTED_LOCATION)
    if(NOT QM_MOC_PROGRAM)
      get_target_property(QM_MOC_PROGRAM Qt6::moc LOCATION)
    endif()
    configure_file("${PROJECT_SOURCE_DIR}/cmake/moc-without-system-headers.sh.in" "${QM_MOC_WRAPPER}"
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
  endif()
  get_property(targets DIRECTORY "${DIR}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${QM_MOC_WRAPPER}")
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${DIR}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qm_moc_without_system_headers("${sub}")
  endforeach()
endfunction()

# Qt's QML module functions copy each QML file and resource of a module into the build folder while
# configuring, each through a process of its own (execute_process: cmake -E copy_if_different): for
# the views' some 300 files that was 38 CPU-seconds of a configure, which runs on one core before the
# build can start. Here that one command is done in the configuring process itself (the same copy:
# the file is left untouched when its content is the same); every other call goes to CMake's own
# command with its arguments as given, and the variables it sets are set for the caller.
# -DQM_COPY_IN_PROCESS=OFF leaves execute_process alone.
option(QM_COPY_IN_PROCESS "Copy Qt's QML module files while configuring without a process per file" ON)
if(QM_COPY_IN_PROCESS)
  function(execute_process)
    if(ARGC EQUAL 6 AND ARGV0 STREQUAL "COMMAND" AND ARGV1 STREQUAL CMAKE_COMMAND AND ARGV2 STREQUAL "-E"
       AND ARGV3 STREQUAL "copy_if_different")
      file(COPY_FILE "${ARGV4}" "${ARGV5}" RESULT _qm_copied ONLY_IF_DIFFERENT)   # a failure goes unsaid, as there
      return()
    endif()
    set(_qm_call "_execute_process(")
    set(_qm_results "")
    set(_qm_next_is_result OFF)
    math(EXPR _qm_last "${ARGC} - 1")
    foreach(_qm_i RANGE ${_qm_last})
      set(_qm_arg "${ARGV${_qm_i}}")
      string(APPEND _qm_call " [==[${_qm_arg}]==]")
      if(_qm_next_is_result)
        list(APPEND _qm_results "${_qm_arg}")
      endif()
      set(_qm_next_is_result OFF)
      if(_qm_arg MATCHES "^(RESULT_VARIABLE|RESULTS_VARIABLE|OUTPUT_VARIABLE|ERROR_VARIABLE)$")
        set(_qm_next_is_result ON)
      endif()
    endforeach()
    string(APPEND _qm_call ")")
    cmake_language(EVAL CODE "${_qm_call}")
    foreach(_qm_name IN LISTS _qm_results)
      set(${_qm_name} "${${_qm_name}}" PARENT_SCOPE)
    endforeach()
  endfunction()
endif()
