#!/usr/bin/env bash
# Makes the build folder's wine prefix once; later runs find it ready.
set -euo pipefail
source "$(dirname "$0")/wine_env.sh"
if [ -f "${WINEPREFIX}/system.reg" ]; then
  echo "wine_prefix: ${WINEPREFIX} is ready"
  exit 0
fi
mkdir -p "${WINEPREFIX}"
run_wine 600 wineboot --init
# The registry files are written when the server goes away.
timeout 120 "${NETSIFT_WINESERVER}" -w
[ -f "${WINEPREFIX}/system.reg" ] || { echo "wine_prefix: ${WINEPREFIX} has no registry" >&2; exit 1; }
echo "wine_prefix: made ${WINEPREFIX}"
