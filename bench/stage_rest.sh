#!/usr/bin/env bash
# Quillmoor's CPU at rest on the first run, with the onboarding's stage and its backdrop shown (the
# silk video playing and graded on the processor), on an Xvfb server of its own (1440x900, Qt Quick's
# software renderer, as the program picks it without a graphics card). Prints the CPU time of the
# process and its children over SECONDS (default 30), from 10 s after the window came, as a share of
# one core (user + system, /proc/<pid>/stat), and the same for a window past the first run for
# comparison.
# Usage: bench/stage_rest.sh [build folder (build)] [display (:92)] [seconds (30)]
# Pin it as the figures are quoted: taskset -c 6,7 bench/stage_rest.sh build :92
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
display=${2:-:92}
seconds=${3:-30}
quillmoor="$build/src/App/quillmoor"
[ -x "$quillmoor" ] || { echo "no $quillmoor: build the quillmoor target first" >&2; exit 1; }
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-stage-rest-XXXXXX")
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# shellcheck source=xserver.sh
source "$(dirname "$0")/xserver.sh"
start_xserver "$display" 1440x900x24

ticks=$(getconf CLK_TCK)
# shellcheck source=proc_tree.sh
source "$(dirname "$0")/proc_tree.sh"

# One run: a fresh home (first run unless $1 is "past"), the window up, 10 s to settle, then the count.
measure() {
  local home="$work/home-$1"
  mkdir -p "$home/Documents" "$home/.config/Quillmoor" "$home/.cache" "$home/.local/share" "$home/run"
  chmod 700 "$home/run"
  if [ "$1" = past ]; then
    write_settings "$home/.config/Quillmoor/defaults.plist" QVR.settings.firstLaunchCompleted=true \
        QVR.settings.productTourCompleted=true
  fi
  env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
      XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 DISPLAY="$display" \
      QT_QUICK_BACKEND=software "$quillmoor" "$home/Documents" >"$work/quillmoor-$1.log" 2>&1 &
  local pid=$!
  pids+=($pid)
  for _ in $(seq 1 600); do
    DISPLAY=$display xdotool search --pid "$pid" --onlyvisible --name . >/dev/null 2>&1 && break; sleep 0.1
  done
  sleep 10
  local before after
  before=$(cputicks "$pid")
  sleep "$seconds"
  after=$(cputicks "$pid")
  python3 -c "print(f'$1: {100.0 * ($after - $before) / $ticks / $seconds:.1f} % of one core over $seconds s, {$(rsskb "$pid")/1024:.0f} MiB resident')"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
measure first
measure past
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
