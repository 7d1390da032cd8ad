#!/usr/bin/env bash
# The capture viewer's flavour: builds the native siftcap and data compiler, the
# WebAssembly module and the page, writes the test captures, then runs the browser tests
# (headless chromium under selenium) against a server on a free port of 127.0.0.1 that
# the tests start and stop themselves.
#   tools/test-web.sh [TEST...]   (unittest names, e.g. Highlighting)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
export NODE_PATH=/usr/share/nodejs
cmake --preset native >/dev/null
cmake --build --preset native --target netsift siftcap netsift-data netsift_data_files
cmake --preset wasm >/dev/null
cmake --build --preset wasm

captures=build/wasm/web-captures
mkdir -p "$captures"
/usr/bin/python3 tests/web/make_captures.py "$captures"
# bench/compare.sh's capture of 100 000 frames; written once, it is deterministic.
[ -s "$captures/mixed.pcap" ] || /usr/bin/python3 bench/make_capture.py "$captures/mixed.pcap" 100000

export NETSIFT_WEB_SITE=$PWD/build/wasm/web
export NETSIFT_WEB_CAPTURES=$PWD/$captures
export NETSIFT_SIFTCAP=$PWD/build/native/bin/siftcap
export NETSIFT_LIBRARY=$PWD/build/native/bin/libnetsift.so.1
# Debian's python, where python3-selenium lives, whatever python3 comes first on the path.
cd tests/web
exec /usr/bin/python3 viewer_test.py "$@"
