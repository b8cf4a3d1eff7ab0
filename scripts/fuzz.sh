#!/bin/sh
# fuzz.sh - builds the libFuzzer targets with clang and runs each for a bounded time, starting
# from its seed corpus in fuzz/corpus/<target>. Usage: scripts/fuzz.sh [seconds per target]
# [target...]. A crash stops the script with the target's output and the input left as
# build-fuzz/artifacts/<target>/crash-*; new inputs found go to build-fuzz/corpus/<target>.
# FUZZ_BUILD_DIR names another build directory than build-fuzz; FUZZ_CC and FUZZ_CXX another clang.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-20}
[ $# -gt 0 ] && shift
jobs=$(nproc 2>/dev/null || echo 2)
build=${FUZZ_BUILD_DIR:-build-fuzz}

CC=${FUZZ_CC:-clang} CXX=${FUZZ_CXX:-clang++} cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DONLINEUPLOAD_FUZZ=ON -DONLINEUPLOAD_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers

targets=${*:-$(cd fuzz && ls -- *_fuzzer.cpp | sed 's/\.cpp$//')}
for target in $targets; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target/
  mkdir -p "$corpus" "$artifacts"
  log=$build/artifacts/$target.log
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    cat "$log" >&2
    echo "fuzz.sh: $target failed; the input is in $artifacts" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$target: $runs executions in $seconds s"
done
