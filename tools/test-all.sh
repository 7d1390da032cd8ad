#!/usr/bin/env bash
# Builds every flavour and runs its tests. Stops at the first failure.
#   native   64-bit Linux, the main build
#   web      the WebAssembly module and the capture viewer page, tested in headless chromium
#   python   the Python module built against native, installed into a venv, its pytest suite
#   asan     the native build under AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan     sessions and decodePacket callers on several threads under ThreadSanitizer (clang)
#   m32      32-bit Linux (-m32), tests under qemu-i386
#   mingw32  NETSIFT.DLL and SIFTSHOW.EXE for 32-bit Windows: export and import tables
#   mingw64  the same for 64-bit Windows, run under wine64 and compared with native
#   valgrind the native tests again under valgrind memcheck
#   fuzz     every fuzz target over its seeds plus about a minute of fuzzing
# native comes first: the cross flavours use its data compiler and its siftshow.
# Name flavours to run only those: tools/test-all.sh native m32
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

flavours=(native web python asan tsan m32 mingw32 mingw64 valgrind fuzz)
if [ $# -gt 0 ]; then
  flavours=("$@")
fi

for flavour in "${flavours[@]}"; do
  started=${SECONDS}
  case "${flavour}" in
    python) tools/test-python.sh ;;
    valgrind) tools/test-valgrind.sh ;;
    fuzz) fuzz/run-short.sh ;;
    web) tools/test-web.sh ;;
    *)
      echo "=== ${flavour}: configure and build"
      cmake --preset "${flavour}" >/dev/null
      cmake --build --preset "${flavour}"
      echo "=== ${flavour}: test"
      ctest --preset "${flavour}" -j2
      ;;
  esac
  echo "=== ${flavour}: passed in $((SECONDS - started)) s"
done
