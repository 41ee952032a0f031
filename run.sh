#!/usr/bin/env bash
# Installs what Quillmoor needs, builds the program (not the tests: ./test.sh builds those; nor the
# benchmarks: the `bench` target) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
QM_BUILD_TARGET=quillmoor ./scripts/build.sh
exec "${QM_BUILD_DIR:-build}/src/App/quillmoor" "$@"
