#!/usr/bin/env bash
# Scrolling the folder list (or the icon grid) in the real window: Quillmoor opens a folder of N
# files on an Xvfb server of its own (1600x1000, openbox), the pointer rests over the rows and the
# wheel turns STEPS notches down, one every DELAY ms. The frames come from the scene graph's own
# timing (QSG_RENDER_TIMING): the render loop's line per frame, whose total (polish, sync, render,
# swap) is the frame's cost on the GUI thread. Printed: frames drawn while scrolling, their median,
# 95th percentile and longest time, and the process's CPU time over the scroll divided by those
# frames (ms a frame, every thread, whatever the machine's load does to wall time) and by the
# notches (ms a notch: what a turn of the wheel costs, however many frames it draws). Quote the load
# printed beside it.
# Usage: bench/scroll_window.sh [build folder (build)] [display (:92)] [files (10000)] [steps (150)]
#        [delay ms (40)] [renderer: software|threaded (software)] [layout: list|grid (list)]
# Pin it as figures are quoted: taskset -c 2,3 bench/scroll_window.sh build :92
# Needs Xvfb, xdotool and python3 (for the settings file); openbox, when installed, manages the
# window (without it the window is placed and sized by xdotool alone, which the scroll does not mind).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
display=${2:-:92}
files=${3:-10000}
steps=${4:-150}
delay=${5:-40}
renderer=${6:-software}
layout=${7:-list}
quillmoor="$build/src/App/quillmoor"
[ -x "$quillmoor" ] || { echo "no $quillmoor: build the quillmoor target first" >&2; exit 1; }
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-scroll-window-XXXXXX")
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

home="$work/home"
folder="$home/Folder"
mkdir -p "$folder" "$home/.config/Quillmoor" "$home/.cache" "$home/.local/share" "$home/run"
chmod 700 "$home/run"
# Names of several kinds and lengths, as in a download folder.
(cd "$folder" && for ext in txt jpg mp3 pdf zip; do
  seq -f "file number %05g of a long folder.$ext" 1 "$((files / 5))"
done | xargs -d '\n' touch)
# A user past the welcome who opens folders, not the dashboard; the index off: only the scroll runs.
# shellcheck source=xserver.sh
source "$(dirname "$0")/xserver.sh"
write_settings "$home/.config/Quillmoor/defaults.plist" QVR.settings.firstLaunchCompleted=true \
    QVR.settings.openDashboard=false QVR.settings.indexing=false QVR.settings.viewMode="$layout"

wm=; command -v openbox >/dev/null && wm=wm
start_xserver "$display" 1600x1000x24 $wm

ticks=$(getconf CLK_TCK)
# shellcheck source=proc_tree.sh
source "$(dirname "$0")/proc_tree.sh"

loop=(QT_QUICK_BACKEND=software)
[ "$renderer" = threaded ] && loop+=(QSG_RENDER_LOOP=threaded)
env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 DISPLAY="$display" \
    QSG_RENDER_TIMING=1 QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true" QUILLMOOR_PRINT_STARTUP_TIMES=1 "${loop[@]}" \
    "$quillmoor" "$folder" >"$work/quillmoor.log" 2>&1 &
pid=$!
pids+=($pid)
window=$(wait_for_window "$pid") || exit 1
DISPLAY=$display xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
DISPLAY=$display xdotool windowsize --sync "$window" 1500 950 >/dev/null 2>&1 || true
for _ in $(seq 1 600); do grep -q "first-row" "$work/quillmoor.log" && break; sleep 0.1; done
grep -q "first-row" "$work/quillmoor.log" || { echo "no rows shown" >&2; tail "$work/quillmoor.log" >&2; exit 1; }
# Quiet: under 2 % of a core over 2 s (the listing and its first pictures are done).
for _ in $(seq 1 30); do
  a=$(cputicks "$pid"); sleep 2; b=$(cputicks "$pid")
  [ $(( (b - a) * 100 )) -lt $(( 2 * ticks * 2 )) ] && break
done
eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
DISPLAY=$display xdotool mousemove --sync $((X + WIDTH * 3 / 5)) $((Y + HEIGHT * 2 / 3))
sleep 1
before=$(wc -l <"$work/quillmoor.log")
load=$(cut -d' ' -f1-3 /proc/loadavg)
a=$(cputicks "$pid")
DISPLAY=$display xdotool click --repeat "$steps" --delay "$delay" 5
sleep 0.5
b=$(cputicks "$pid")
tail -n +"$((before + 1))" "$work/quillmoor.log" | grep -o "Frame rendered with '[a-z]*' renderloop in [0-9.]*ms" \
  | sed 's/.* in \([0-9.]*\)ms/\1/' | sort -n >"$work/frames"
awk -v c=$((b - a)) -v t="$ticks" -v n="$files" -v s="$steps" -v r="$renderer" -v l="$load" -v v="$layout" '
  { f[NR] = $1 }
  END {
    if (NR == 0) { print "no frames timed (QSG_RENDER_TIMING gave nothing)"; exit 1 }
    printf "%d files in a %s, %d wheel notches, %s renderer, load %s\n", n, v, s, r, l
    p95 = int(NR * 0.95); if (p95 < 1) p95 = 1
    printf "frames %d   median %.1f ms   p95 %.1f ms   longest %.1f ms   process CPU a frame %.1f ms\n",
           NR, f[int((NR + 1) / 2)], f[p95], f[NR], 1000 * c / t / NR
    printf "frames a notch %.1f   process CPU a notch %.1f ms\n", NR / s, 1000 * c / t / s
  }' "$work/frames"
