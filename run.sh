#!/usr/bin/env bash
# Installs what Quillmoor needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
exec "${QM_BUILD_DIR:-build}/src/App/quillmoor" "$@"
