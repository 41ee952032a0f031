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
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR="${QM_ASAN_BUILD_DIR:-build-asan}"
JOBS="${QM_JOBS:-$(nproc)}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SANITIZE="${QM_SANITIZERS:-address,undefined}"
fi
if [ -n "${QM_TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$BUILD_DIR" --parallel "$JOBS" --target $QM_TARGETS
else
  cmake --build "$BUILD_DIR" --parallel "$JOBS"
fi

supp="$PWD/scripts/sanitize"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=${QM_LEAKS:-1}:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:detect_odr_violation=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$JOBS" --timeout 1200 "$@"
