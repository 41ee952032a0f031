#!/usr/bin/env bash
# Builds Quillmoor with AddressSanitizer and UndefinedBehaviorSanitizer in ./build-asan (or
# $QM_ASAN_BUILD_DIR) and runs the whole suite under them; any fault stops its test with a report.
# Run by hand; CI runs the plain build (./test.sh). Extra arguments go to ctest (e.g. -L thumbnails).
#
#   scripts/sanitize.sh                 # everything
#   QM_JOBS=3 scripts/sanitize.sh -L views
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
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SANITIZE=address,undefined
fi
cmake --build "$BUILD_DIR" --parallel "$JOBS"

supp="$PWD/scripts/sanitize"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=${QM_LEAKS:-1}:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:detect_odr_violation=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$JOBS" --timeout 1200 "$@"
