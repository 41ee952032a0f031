#!/usr/bin/env bash
# The long session walk under AddressSanitizer and UndefinedBehaviorSanitizer: builds tests_app in the
# sanitizer build (as scripts/sanitize.sh does, same folder and options) and walks the program's
# window from one seed for thousands of steps in each layout, one after the other, printing each run's
# seed, layout, steps and time. A fault stops its walk with the sanitizer's report, or with the walk's
# steps and the command that replays them (tests/README.md, "The session walk").
#
#   scripts/sanitize-walk.sh                              # seed 7, 5,000 steps, details then grid
#   QM_WALK_SEED=11 QM_WALK_STEPS=2000 QM_WALK_LAYOUTS=grid QM_JOBS=2 scripts/sanitize-walk.sh
set -euo pipefail
cd "$(dirname "$0")/.."
QM_TARGETS="${QM_TARGETS:-tests_app}"
# shellcheck source=sanitize/setup.sh
source scripts/sanitize/setup.sh
seed="${QM_WALK_SEED:-7}"
steps="${QM_WALK_STEPS:-5000}"
status=0
for layout in ${QM_WALK_LAYOUTS:-details grid}; do
  started=$(date +%s)
  if QM_WALK_SEED="$seed" QM_WALK_STEPS="$steps" QM_WALK_LAYOUT="$layout" \
      "$BUILD_DIR/tests/App/tests_app" --gtest_filter='SessionWalk.Replay'; then
    result=passed
  else
    result=FAILED
    status=1
  fi
  echo "walk: seed $seed, layout $layout, $steps steps: $result in $(( $(date +%s) - started )) s"
done
exit "$status"
