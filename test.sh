#!/usr/bin/env bash
# Installs what Quillmoor needs, builds it and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
# The suite builds in a folder of its own with the program's code at -O1 (cmake/BuildSpeed.cmake,
# QM_OPTIMIZE) and without debug information (QM_DEBUG_INFO): a clean build is a fifth quicker, and
# ./run.sh's program in ./build stays at -O2 with line information.
export QM_BUILD_DIR="${QM_BUILD_DIR:-build-test}"
./scripts/build.sh -DQM_OPTIMIZE=1 -DQM_DEBUG_INFO=none
export QT_QPA_PLATFORM=offscreen
cd "$QM_BUILD_DIR"
ctest --output-on-failure --parallel "$(( $(nproc) * 2 ))" --timeout 600 "$@"
