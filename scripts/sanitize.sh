#!/usr/bin/env bash
# Builds Quillmoor with AddressSanitizer and UndefinedBehaviorSanitizer in ./build-asan (or
# $QM_ASAN_BUILD_DIR) and runs the whole suite under them; any fault stops its test with a report.
# Run by hand; CI runs the plain build (./test.sh). Extra arguments go to ctest (e.g. -L thumbnails).
#
#   scripts/sanitize.sh                 # everything
#   QM_JOBS=3 scripts/sanitize.sh -L views
#   # ThreadSanitizer with UBSan over a few targets only, in their own folder:
#   QM_SANITIZERS=thread,undefined QM_ASAN_BUILD_DIR=build-tsan QM_TARGETS="tests_charts tests_format" \
#     QM_JOBS=2 scripts/sanitize.sh -R "Charts|ChartFormat|LineLayout"
#
# Leak checking is on; QM_LEAKS=0 turns it off, for a first pass over the view tests where leak reports
# from Qt Quick's own start-up would drown the rest (then run again with it on and read the leaks alone).
# scripts/sanitize/lsan.supp and ubsan.supp take entries for faults inside the system's libraries only
# (fontconfig, Mesa, Qt's plugin loading), each with its reason, never our own; none were needed for the
# non-view areas.
#
#   QM_LEAKS=0 QM_JOBS=3 scripts/sanitize.sh -L 'components|folderview|sidebar'
#
# The suite walks the program's window a few dozen steps per seed; scripts/sanitize-walk.sh takes the
# long walk (thousands of steps, both layouts) in the same build.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=sanitize/setup.sh
source scripts/sanitize/setup.sh
cd "$BUILD_DIR"
# Every entry carries its own time limit, four times the plain build's here (cmake/BuildSpeed.cmake);
# --timeout only reaches an entry that has none.
ctest --output-on-failure --parallel "$JOBS" --timeout 1200 "$@"
