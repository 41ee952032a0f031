# Sourced by the window benches: an X server of their own and a settings file as the program keeps
# it. Needs Xvfb, xdotool and python3 (openbox for a window manager); the caller keeps `pids`
# (killed on exit) and `work` (its scratch folder).

# start_xserver DISPLAY SIZE [wm]: Xvfb at DISPLAY with one screen of SIZE (1440x900x24), back once it
# answers; with "wm" openbox manages its windows. It fails (and says so) when the display is another
# server's or ours never answers: a run on another bench's server lost it when that bench ended, and
# the program, started with no server left to reach, ended at once.
start_xserver() {
  local lock="/tmp/.X${1#:}-lock" own
  Xvfb "$1" -screen 0 "$2" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  own=$!
  pids+=($own)
  for _ in $(seq 1 100); do
    kill -0 "$own" 2>/dev/null || break
    [ "$(tr -d ' \n' 2>/dev/null <"$lock")" = "$own" ] && DISPLAY=$1 xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! kill -0 "$own" 2>/dev/null || [ "$(tr -d ' \n' 2>/dev/null <"$lock")" != "$own" ] \
      || ! DISPLAY=$1 xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "no X server of our own at $1 (taken by another?): $(grep -m1 'already active' "$work/xvfb.log")" >&2
    exit 1
  fi
  if [ "${3:-}" = wm ]; then
    DISPLAY=$1 openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
  fi
}

# write_settings FILE KEY=VALUE ...: the program's settings file with those settings; true and false
# are switches, any other value is kept as text (QVR.settings.viewMode=grid).
write_settings() {
  python3 - "$@" <<'PY'
import plistlib, sys
values = {}
for pair in sys.argv[2:]:
    key, _, value = pair.partition("=")
    values[key] = value == "true" if value in ("true", "false") else value
with open(sys.argv[1], "wb") as f:
    plistlib.dump(values, f, fmt=plistlib.FMT_BINARY)
PY
}

# wait_for_window PID: the id of PID's first shown window on $display, waiting up to 150 s; it fails
# (and says so) when none comes.
wait_for_window() {
  local found=
  for _ in $(seq 1 1500); do
    found=$(DISPLAY=$display xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1 || true)
    [ -n "$found" ] && break
    sleep 0.1
  done
  [ -n "$found" ] || { echo "the window never came" >&2; exit 1; }
  echo "$found"
}
