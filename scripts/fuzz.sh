#!/bin/sh
# fuzz.sh - builds the libFuzzer targets with clang and runs each for a bounded time, starting
# from its seed corpus in fuzz/corpus/<target>. Usage: scripts/fuzz.sh [seconds per target]
# [target...]. A crash stops the script with the target's output and the input left as
# build-fuzz/artifacts/<target>/crash-*; new inputs found go to build-fuzz/corpus/<target>.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-20}
[ $# -gt 0 ] && shift
jobs=$(nproc 2>/dev/null || echo 2)

CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DONLINEUPLOAD_FUZZ=ON -DONLINEUPLOAD_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzzers

targets=${*:-$(cd fuzz && ls -- *_fuzzer.cpp | sed 's/\.cpp$//')}
for target in $targets; do
  corpus=build-fuzz/corpus/$target
  artifacts=build-fuzz/artifacts/$target/
  mkdir -p "$corpus" "$artifacts"
  log=build-fuzz/artifacts/$target.log
  if ! build-fuzz/fuzz/$target -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    cat "$log" >&2
    echo "fuzz.sh: $target failed; the input is in $artifacts" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$target: $runs executions in $seconds s"
done
