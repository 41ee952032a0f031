#!/usr/bin/env bash
# Configures and builds Quillmoor into ./build (or $QM_BUILD_DIR): every target, or only the one
# named by $QM_BUILD_TARGET (run.sh builds just the program).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QM_BUILD_DIR:-build}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${QM_BUILD_TYPE:-RelWithDebInfo}" "$@"
fi
if [ -n "${QM_BUILD_TARGET:-}" ]; then
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target "$QM_BUILD_TARGET"
else
  cmake --build "$BUILD_DIR" --parallel "$(nproc)"
fi
