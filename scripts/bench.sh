#!/bin/sh
# bench.sh - builds the library and the benchmark's programs, then runs the upload benchmark
# (bench/run_bench.py; its options pass through, e.g. --sizes 16M,64M --rounds 3 for a quick run,
# --output docs/benchmarks.md to record the tables as Markdown, --baseline-build DIR to run another
# revision's bench host alongside, --profile to record where each client's CPU goes with perf).
# Needs python3 (scripts/install-deps.sh). The random files are made once in build/bench-data
# (or --data-dir).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target onlineupload-bench-sink onlineupload-bench-host \
  onlineupload-bench-ceiling onlineupload-bench-measure onlineupload-bench-resumable >/dev/null
exec /usr/bin/env python3 "$root/bench/run_bench.py" --build "$build" "$@"
