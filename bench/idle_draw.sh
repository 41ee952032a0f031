#!/usr/bin/env bash
# Quillmoor's idle CPU with the dashboard shown, on an Xvfb server of its own (1600x1000, software
# rendering, openbox as the window manager), in three states one after the other:
#   active     its window shown and active
#   inactive   another small window (xmessage) active beside it, the dashboard still in view
#   covered    another window over the whole screen, active
# Each is the CPU time of the process and its children over SECONDS (default 60) from 5 s after the
# state was set, as a share of one core (user + system, /proc/<pid>/stat). It first waits until the
# program is quiet (under 2 % of a core over 3 s, at most 120 s after its window came): the index's
# first walk of a small home (FILES files) and the dashboard's first build are done by then.
# Usage: bench/idle_draw.sh [build folder (build)] [display (:91)] [seconds (60)] [files (500)]
# Pin it as the figures are quoted: taskset -c 6,7 bench/idle_draw.sh build :91
# Needs Xvfb, openbox, xdotool, xmessage and python3 (for the settings file).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
display=${2:-:91}
seconds=${3:-60}
files=${4:-500}
quillmoor="$build/src/App/quillmoor"
[ -x "$quillmoor" ] || { echo "no $quillmoor: build the quillmoor target first" >&2; exit 1; }
for tool in Xvfb openbox xdotool xmessage python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-idle-draw-XXXXXX")
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

home="$work/home"
mkdir -p "$home/Documents" "$home/Pictures" "$home/.config/Quillmoor" "$home/.cache" "$home/.local/share" "$home/run"
chmod 700 "$home/run"
(cd "$home/Documents" && seq -f "note %04g.txt" 1 "$files" | xargs -d '\n' touch)
(cd "$home/Pictures" && seq -f "photo %04g.jpg" 1 "$((files / 5))" | xargs -d '\n' -I{} truncate -s 2M {})
# A user past the welcome, with the index on and the dashboard open at start.
# shellcheck source=xserver.sh
source "$(dirname "$0")/xserver.sh"
write_settings "$home/.config/Quillmoor/defaults.plist" QVR.settings.firstLaunchCompleted=true \
    QVR.settings.openDashboard=true QVR.settings.indexing=true

start_xserver "$display" 1600x1000x24 wm

ticks=$(getconf CLK_TCK)
# shellcheck source=proc_tree.sh
source "$(dirname "$0")/proc_tree.sh"

env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 DISPLAY="$display" \
    QT_QUICK_BACKEND=software "$quillmoor" >"$work/quillmoor.log" 2>&1 &
pid=$!
pids+=($pid)
window=$(wait_for_window "$pid") || exit 1
DISPLAY=$display xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true

# Quiet: under 2 % of a core over 3 s.
quiet_from=$(date +%s)
while :; do
  a=$(cputicks "$pid"); sleep 3; b=$(cputicks "$pid")
  [ $(( (b - a) * 100 )) -lt $(( 2 * ticks * 3 )) ] && break
  [ $(( $(date +%s) - quiet_from )) -ge 120 ] && { echo "(not quiet after 120 s; measuring anyway)"; break; }
done
echo "quiet after $(( $(date +%s) - quiet_from )) s from the window; load $(cut -d' ' -f1-3 /proc/loadavg)"

measure() {
  sleep 5
  local a b; a=$(cputicks "$pid"); sleep "$seconds"; b=$(cputicks "$pid")
  awk -v n="$1" -v c=$((b - a)) -v t="$ticks" -v s="$seconds" -v l="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
    printf "%-9s idle CPU %5.2f %% of a core over %d s   (load %s)\n", n, 100 * c / t / s, s, l }'
}

measure active
DISPLAY=$display xmessage -geometry 300x100+1250+850 "another window" >/dev/null 2>&1 &
pids+=($!)
other=$!
sleep 1
small=$(DISPLAY=$display xdotool search --onlyvisible --pid "$other" 2>/dev/null | head -1 || true)
[ -n "$small" ] && DISPLAY=$display xdotool windowactivate --sync "$small" >/dev/null 2>&1 || true
measure inactive
DISPLAY=$display xmessage -geometry 1600x1000+0+0 "a window over everything" >/dev/null 2>&1 &
pids+=($!)
cover=$!
sleep 1
big=$(DISPLAY=$display xdotool search --onlyvisible --pid "$cover" 2>/dev/null | head -1 || true)
[ -n "$big" ] && DISPLAY=$display xdotool windowactivate --sync "$big" >/dev/null 2>&1 || true
measure covered
