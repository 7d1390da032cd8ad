#!/usr/bin/env bash
# Builds the native flavour and runs the sample program in the build folder, where the
# library and the compiled data files lie.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native
cd build/native/bin
exec ./siftshow
