#!/usr/bin/env bash
# Builds what the sample program needs in the native flavour (the library, siftshow and
# the compiled data files, not the tests) and runs it in the build folder, where the
# library and the data files lie.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native --target netsift siftshow netsift_data_files
cd build/native/bin
exec ./siftshow
