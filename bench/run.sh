#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them from the folder holding the data files.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=Sample).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNETSIFT_BUILD_BENCH=ON -DNETSIFT_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench
cd build/bench/bin
exec ./netsift_bench "$@"
