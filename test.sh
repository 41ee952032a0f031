#!/usr/bin/env bash
# Installs what Quillmoor needs, builds it and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd "${QM_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(( $(nproc) * 2 ))" --timeout 600 "$@"
