#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev
  libluajit-5.1-dev liblua5.1-0-dev lua-cjson-dev lua-lpeg-dev
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 curl
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
# bench_update serves the update from nginx, which it starts itself on a
# loopback port with a config of its own; any Debian build of it serves.
need_nginx=false
if ! command -v nginx >/dev/null 2>&1 && [ ! -x /usr/sbin/nginx ]; then need_nginx=true; fi

if [ ${#missing[@]} -eq 0 ] && [ "$need_nginx" = false ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if [ "$need_nginx" = true ]; then
  # The smaller build where the distribution still has it.
  if apt-cache show nginx-light >/dev/null 2>&1; then missing+=(nginx-light); else missing+=(nginx); fi
fi
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
