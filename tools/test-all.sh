#!/usr/bin/env bash
# Builds every flavour and runs its tests. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

flavours=(native asan)

for flavour in "${flavours[@]}"; do
  echo "=== ${flavour}: configure and build"
  cmake --preset "${flavour}" >/dev/null
  cmake --build --preset "${flavour}"
  echo "=== ${flavour}: test"
  ctest --preset "${flavour}" -j2
done
