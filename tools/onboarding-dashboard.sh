#!/usr/bin/env bash
# Makes the accent page's staged dashboard pictures again from the program's own dashboard cards:
# viewshot lays the cards out on the scene's rig over fixture figures and cuts each card's picture,
# its picture without the chart, the top bar and charts-data.json into src/Views/OnboardingDashboard,
# and the welcome page's dashboard picture (src/Views/OnboardingPages/dash-top.png; ImageMagick's convert).
# Usage: tools/onboarding-dashboard.sh [build folder (build)]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
viewshot="$build/tools/viewshot/viewshot"
[ -x "$viewshot" ] || { echo "no $viewshot: build the viewshot target first" >&2; exit 1; }
out="$here/src/Views/OnboardingDashboard"
work=$(mktemp -d "${TMPDIR:-/tmp}/onboarding-dashboard-XXXXXX")
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QM_ONBOARDING_ART_OUT="$work" \
  "$viewshot" onboarding.dashboardart -o "$work/rig.png" >/dev/null
rm -f "$work/rig.png"
rm -f "$out"/l-*.png "$out"/b-*.png "$out"/topbar.png "$out"/charts-data.json
cp "$work"/*.png "$work"/charts-data.json "$out"/
# The welcome page's mock window shows the top of the same rig (0.62 of its width), drawn at twice the
# size so it stays sharp on a high-density screen.
QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QM_ONBOARDING_ART_OUT="$work" \
  "$viewshot" onboarding.dashboardart -o "$work/rig2.png" >/dev/null
convert "$work/rig2.png" -crop 1320x818+0+0 +repage -strip "$here/src/Views/OnboardingPages/dash-top.png"
du -ch "$out"/*.png "$out"/charts-data.json "$here/src/Views/OnboardingPages/dash-top.png" | tail -1
