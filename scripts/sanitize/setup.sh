# Sourced by scripts/sanitize.sh and scripts/sanitize-walk.sh (from the checkout's top): installs what
# is missing, configures and builds the sanitizer build in $BUILD_DIR (build-asan, or
# $QM_ASAN_BUILD_DIR) with $QM_JOBS jobs (only $QM_TARGETS when set), and exports the sanitizers'
# options (leak checking unless QM_LEAKS=0; the suppression files beside this one) and the offscreen
# platform.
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
# With leak checking, whole stacks for every allocation (fast_unwind_on_malloc=0): Qt's libraries keep no
# frame pointers, so the fast unwinder stops two frames in, above the frames a leak suppression for a
# system library names. That slow unwinder runs on every malloc and costs four times the CPU of a window
# test (a 40-step walk: 40 s against 9 s), so a run without leak checking keeps the fast one; its
# use-after-free reports still show our own frames in full.
fast_unwind=1
[ "${QM_LEAKS:-1}" = 0 ] || fast_unwind=0
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=${QM_LEAKS:-1}:fast_unwind_on_malloc=$fast_unwind:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:detect_odr_violation=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
