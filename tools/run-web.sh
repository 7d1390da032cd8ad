#!/usr/bin/env bash
# Builds the decoder module and the capture viewer page, then serves them on 127.0.0.1
# with Python's http.server until interrupted. The page needs no server logic: the
# folder it serves (build/wasm/web) can be copied to any static file server.
#   tools/run-web.sh [PORT]    (default or 0: a free port)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# emscripten's tools must find Debian's node modules whatever node is first on the path.
export NODE_PATH=/usr/share/nodejs
# The WebAssembly build compiles its data files with the native build's netsift-data.
cmake --preset native >/dev/null
cmake --build --preset native --target netsift-data
cmake --preset wasm >/dev/null
cmake --build --preset wasm
site=build/wasm/web
port=${1:-0}
if [ "$port" = 0 ]; then
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
fi
echo "run-web: serving $site at http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
