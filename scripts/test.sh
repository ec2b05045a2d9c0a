#!/usr/bin/env bash
# Configures, builds and runs every test. Usage: scripts/test.sh [preset] (default: default).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
extra=()
if [ -n "${KEEL_WERROR:-}" ]; then extra+=("-DKEEL_WERROR=${KEEL_WERROR}"); fi
cmake --preset "$preset" "${extra[@]}"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
