# Sourced by the window benches: an X server of their own and a settings file as the program keeps
# it. Needs Xvfb, xdotool and python3 (openbox for a window manager); the caller keeps `pids`
# (killed on exit) and `work` (its scratch folder).

# start_xserver DISPLAY SIZE [wm]: Xvfb at DISPLAY with one screen of SIZE (1440x900x24), back once it
# answers; with "wm" openbox manages its windows.
start_xserver() {
  Xvfb "$1" -screen 0 "$2" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do DISPLAY=$1 xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  if [ "${3:-}" = wm ]; then
    DISPLAY=$1 openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
  fi
}

# write_settings FILE KEY=true|false ...: the program's settings file with those switches.
write_settings() {
  python3 - "$@" <<'PY'
import plistlib, sys
values = {}
for pair in sys.argv[2:]:
    key, _, value = pair.partition("=")
    values[key] = value == "true"
with open(sys.argv[1], "wb") as f:
    plistlib.dump(values, f, fmt=plistlib.FMT_BINARY)
PY
}
