#!/usr/bin/env bash
# Builds the libFuzzer harnesses (preset "fuzz": clang, AddressSanitizer and
# UBSan), replays their seeds and regression inputs, then runs every harness at
# once for a bounded time. A failed replay, a crash, a leak, a time-out or a
# memory blow-up fails the run, and a fuzzed input that caused it is printed in
# base64.
#
# Usage: scripts/fuzz.sh [harness...]     (default: every harness)
#   KEEL_FUZZ_SECONDS   time per harness (default 30)
#   KEEL_FUZZ_TIMEOUT   time limit for one input in seconds (default 10)
#   KEEL_FUZZ_RSS_MB    memory limit in MB (default 2048)
# The corpus each harness grows is kept in build-fuzz/fuzz-corpus/<harness>/
# for the next run; failing inputs land in build-fuzz/fuzz-artifacts/<harness>/.
# Replay one with: build-fuzz/tests/fuzz/fuzz_<harness> FILE
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${KEEL_FUZZ_SECONDS:-30}"
timeout="${KEEL_FUZZ_TIMEOUT:-10}"
rss_mb="${KEEL_FUZZ_RSS_MB:-2048}"

scripts/install-deps.sh
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found; fuzzing skipped"
  exit 0
fi

extra=()
if [ -n "${KEEL_WERROR:-}" ]; then extra+=("-DKEEL_WERROR=${KEEL_WERROR}"); fi
cmake --preset fuzz "${extra[@]}"
build=build-fuzz
harness_dir="$build/tests/fuzz"
if [ ! -f "$harness_dir/CTestTestfile.cmake" ]; then
  echo "fuzz: this clang has no libFuzzer; fuzzing skipped"
  exit 0
fi
cmake --build --preset fuzz -j "$(nproc)"
replay=0
ctest --preset fuzz -j "$(nproc)" || replay=$?

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for args in "$harness_dir"/fuzz_*.args; do
    name="$(basename "$args" .args)"
    names+=("${name#fuzz_}")
  done
fi

# Harnesses that need files make them here; a crashed run leaves them behind.
export TMPDIR="$PWD/$build/fuzz-tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

pids=()
for name in "${names[@]}"; do
  binary="$harness_dir/fuzz_$name"
  if [ ! -x "$binary" ]; then
    echo "fuzz: no harness named '$name'" >&2
    exit 2
  fi
  corpus="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name"
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  mapfile -t options < <(grep -v '^$' "$binary.args" || true)
  mapfile -t seeds < <(grep -v '^$' "$binary.seeds" || true)
  "$binary" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss_mb" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" ${options[@]+"${options[@]}"} \
    "$corpus" ${seeds[@]+"${seeds[@]}"} > "$build/fuzz-$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  name="${names[$i]}"
  log="$build/fuzz-$name.log"
  status=0
  wait "${pids[$i]}" || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  coverage="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)"
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ok, ${runs:-?} inputs, ${coverage:-cov: ?}"
    continue
  fi
  failed=1
  echo "fuzz $name: FAILED (exit $status) after ${runs:-?} inputs; log $log"
  tail -n 80 "$log"
  for input in "$build/fuzz-artifacts/$name"/*; do
    [ -f "$input" ] || continue
    echo "fuzz $name: failing input $(basename "$input") ($(stat -c %s "$input") bytes), base64:"
    base64 -w 0 "$input"
    echo
  done
done
if [ "$replay" -ne 0 ]; then
  echo "fuzz: replaying the seeds or regression inputs failed (ctest output above)"
  failed=1
fi
exit "$failed"
