#!/usr/bin/env bash
# Times a clean build and a full test run as ./test.sh does them on a small machine: pinned to CORES (default
# "0,1", two cores), with the compiler cache off, in a fresh build folder. Prints the wall time and the
# CPU time (user + system) of each step; CPU-minutes / cores estimates the wall time on an idle
# machine of that size when this one is busy.
#
#   bench/build_time.sh [build-folder]     (default: a new temporary folder, removed afterwards)
#   CORES=0-7 bench/build_time.sh
set -euo pipefail
cd "$(dirname "$0")/.."
src="$PWD"
cores="${CORES:-0,1}"
ncores=$(taskset -c "$cores" nproc)
build="${1:-}"
if [ -z "$build" ]; then
  build=$(mktemp -d "${TMPDIR:-/tmp}/qm-build-time-XXXXXX")
  trap 'rm -rf "$build"' EXIT
elif [ -e "$build" ]; then
  echo "$build exists; give a new folder" >&2
  exit 2
fi
export CCACHE_DISABLE=1
log="$build.log"

# step <label> <command...>: runs the command pinned and prints its wall and CPU figures.
step() {
  local label=$1; shift
  local t; t=$(mktemp)
  local status=0
  /usr/bin/time -f '%e %U %S' -o "$t" taskset -c "$cores" "$@" >>"$log" 2>&1 || status=$?
  read -r wall user sys <"$t"; rm -f "$t"
  awk -v l="$label" -v w="$wall" -v u="$user" -v s="$sys" -v n="$ncores" 'BEGIN {
    cpu = (u + s) / 60;
    printf "%-10s wall %6.1f min   CPU %6.1f min (user %.1f, sys %.1f)   CPU/%d cores %6.1f min\n",
           l, w / 60, cpu, u / 60, s / 60, n, cpu / n }'
  return $status
}

echo "Cores: $cores ($ncores); build folder: $build; log: $log"
: >"$log"
step configure cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_CCACHE=OFF -DQM_OPTIMIZE=1
step build ninja -C "$build" -j "$ncores"
cd "$build"
QT_QPA_PLATFORM=offscreen step test ctest --parallel "$ncores" --timeout 600 || echo "(some tests failed: see $log)"
tail -3 "$log" | grep -E 'tests passed|tests failed' || true
