#!/usr/bin/env bash
# Start-up and idle cost of Quillmoor beside pcmanfm-qt, each opening the same folder of N files
# from a fresh home under an Xvfb server of its own (1600x1000, software rendering as on a desktop
# without a GPU). For each program it prints:
#   window mapped     start to its first window being viewable (xdotool, the same probe for both)
#   first row         start to the first frame holding a folder row (Quillmoor's own stamp,
#                     QUILLMOOR_PRINT_STARTUP_TIMES=1; pcmanfm-qt gives no such stamp)
#   idle CPU          CPU time of the process and its children over 20 s from 10 s after the window
#                     was mapped, as a share of one core (user + system, /proc/<pid>/stat)
#   memory            resident memory of the process and its children 10 s after the window
# Usage: bench/startup.sh [build folder (build)] [files (2000)] [runs (3)]
# Needs xvfb-run, dbus-run-session, xdotool and pcmanfm-qt (scripts/install-deps.sh installs them).
# BENCH_PEER=0 measures Quillmoor alone (no pcmanfm-qt needed).
set -euo pipefail

if [ "${1:-}" = "--inner" ]; then
  shift
  name=$1 folder=$2 log=$3; shift 3
  ticks=$(getconf CLK_TCK)
  # shellcheck source=proc_tree.sh
  source "$(dirname "$0")/proc_tree.sh"
  start=$(date +%s%N)
  QUILLMOOR_PRINT_STARTUP_TIMES=1 "$@" "$folder" >"$log" 2>&1 &
  pid=$!
  mapped=-1
  for _ in $(seq 1 3000); do
    if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
      mapped=$(( ($(date +%s%N) - start) / 1000000 )); break
    fi
    sleep 0.02
  done
  # Idle from 10 s after the window came (a loaded machine stretches the start itself).
  settled=$(( (mapped < 0 ? 0 : mapped) + 10000 ))
  until [ $(( ($(date +%s%N) - start) / 1000000 )) -ge $settled ]; do sleep 0.1; done
  rss=$(rsskb "$pid"); before=$(cputicks "$pid")
  until [ $(( ($(date +%s%N) - start) / 1000000 )) -ge $((settled + 20000)) ]; do sleep 0.1; done
  after=$(cputicks "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  row=$(sed -n 's/^quillmoor-startup: first-row \([0-9]*\).*/\1/p' "$log" | head -1)
  awk -v n="$name" -v m="$mapped" -v r="${row:--}" -v c=$((after - before)) -v t="$ticks" -v k="$rss" 'BEGIN {
    printf "%-12s window mapped %6d ms   first row %6s ms   idle CPU %5.2f %% of a core   memory %6.1f MiB\n",
           n, m, r, 100 * c / t / 20, k / 1024 }'
  exit 0
fi

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
files=${2:-2000}
runs=${3:-3}
quillmoor="$build/src/App/quillmoor"
[ -x "$quillmoor" ] || { echo "no $quillmoor: build the quillmoor target first" >&2; exit 1; }
programs=(quillmoor pcmanfm-qt)
[ "${BENCH_PEER:-1}" = 0 ] && programs=(quillmoor)
for tool in xvfb-run dbus-run-session xdotool "${programs[@]:1}" plistutil; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-startup-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "$files files; $runs runs each; figures per run"
for run in $(seq 1 "$runs"); do
  for program in "${programs[@]}"; do
    home="$work/$program-$run"
    mkdir -p "$home/folder" "$home/.config" "$home/.cache" "$home/.local/share" "$home/run"
    chmod 700 "$home/run"
    (cd "$home/folder" && seq -f "file %05g.txt" 1 "$files" | xargs -d '\n' touch)
    if [ "$program" = quillmoor ]; then
      cmd=("$quillmoor")
      # A user who has been through the first-run welcome (which would cover the folder) and opens
      # folders, not the dashboard, at start. The storage index's first scan of the whole disk runs
      # for minutes and shows its progress, so it is off unless BENCH_INDEXING=1: idle means idle.
      mkdir -p "$home/.config/Quillmoor"
      indexing=false; [ "${BENCH_INDEXING:-0}" = 1 ] && indexing=true
      printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<plist version="1.0"><dict>' \
        '<key>QVR.settings.firstLaunchCompleted</key><true/>' '<key>QVR.settings.openDashboard</key><false/>' \
        "<key>QVR.settings.indexing</key><$indexing/>" '</dict></plist>' > "$home/defaults.xml"
      plistutil -i "$home/defaults.xml" -o "$home/.config/Quillmoor/defaults.plist" -f bin
    else
      cmd=(pcmanfm-qt)
    fi
    # A session bus of its own each (pcmanfm-qt will not start without one).
    env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
        XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 \
        xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
        bash "$here/startup.sh" --inner "$program" "$home/folder" "$home/log" "${cmd[@]}" 2>/dev/null
  done
done
