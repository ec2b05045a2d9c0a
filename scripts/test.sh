#!/usr/bin/env bash
# Configures, builds and runs every test.
# Usage: scripts/test.sh [preset] [-j N] (default: the default preset, all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="default"
jobs="$(nproc)"
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ $# -ge 2 ] || { echo "scripts/test.sh: -j needs a number" >&2; exit 2; }
        jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    -*) echo "scripts/test.sh: unknown option '$1'" >&2; exit 2 ;;
    *) preset="$1"; shift ;;
  esac
done
case "$jobs" in
  ''|*[!0-9]*|0) echo "scripts/test.sh: -j must be a whole number of 1 or more, not '$jobs'" >&2; exit 2 ;;
esac
scripts/install-deps.sh
extra=()
if [ -n "${KEEL_WERROR:-}" ]; then extra+=("-DKEEL_WERROR=${KEEL_WERROR}"); fi
cmake --preset "$preset" "${extra[@]}"
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
