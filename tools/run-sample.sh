#!/usr/bin/env bash
# Builds the main job in the native flavour (the library, siftshow, siftcap and the
# compiled data files, not the tests) and runs the sample program in the build folder,
# where the library and the data files lie.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native --target netsift siftshow siftcap netsift_data_files
echo "siftcap is build/native/bin/siftcap; try: build/native/bin/siftcap -s data/samples/sample.pcap" >&2
cd build/native/bin
exec ./siftshow
