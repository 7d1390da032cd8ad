#!/usr/bin/env bash
# Runs the native 64-bit test suite under valgrind memcheck: any memory error or leak in a
# test program fails the run. Builds the native preset first.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

cmake --preset native >/dev/null
cmake --build --preset native -j2

# Tests that cannot run under valgrind:
# - AllocationTest replaces malloc in its own program to count allocations; valgrind
#   replaces malloc too, so the counter sees nothing and the test cannot hold.
# - the two launcher tests of a program that cannot be started: under valgrind the child
#   of glibc's posix_spawn runs without sharing memory with its parent, so a failed exec
#   is not reported back and posix_spawnp returns success; these tests check exactly that
#   report.
excluded='^AllocationTest\.|^OpenWebPage\.FailedStartWritesTheErrorLine$|^CreateProcess\.FailuresSetTheLastError$'

# GoogleTest names a parameterised test by dumping its parameter's raw bytes when the
# parameter has no printer, padding included; those bytes were never written, so memcheck
# flags the dump. It is the test framework's reading, not the code under test.
suppressions=$(mktemp)
trap 'rm -f "$suppressions"' EXIT
cat >"$suppressions" <<'SUPP'
{
   gtest-dumps-the-padding-of-test-parameters-value
   Memcheck:Value8
   ...
   fun:*PrintBytesInObjectTo*
}
{
   gtest-dumps-the-padding-of-test-parameters-cond
   Memcheck:Cond
   ...
   fun:*PrintBytesInObjectTo*
}
SUPP

cd build/native
rm -f Testing/Temporary/MemoryChecker.*.log
status=0
ctest -T memcheck -j2 --output-on-failure -E "$excluded" \
  --overwrite MemoryCheckCommand="$(command -v valgrind)" \
  --overwrite "MemoryCheckCommandOptions=--error-exitcode=1 --leak-check=full --suppressions=$suppressions" || status=$?

# ctest names the failed tests; show what valgrind said about each.
for log in Testing/Temporary/MemoryChecker.*.log; do
  [ -e "$log" ] || continue
  if grep -qE 'ERROR SUMMARY: [1-9]|definitely lost: [1-9]|indirectly lost: [1-9]|possibly lost: [1-9]' "$log"; then
    echo "=== valgrind findings in $log" >&2
    grep -E '^==[0-9]+== ' "$log" | head -80 >&2
    status=1
  fi
done
if [ $status -ne 0 ]; then
  echo "test-valgrind: FAILED" >&2
  exit 1
fi
echo "test-valgrind: every test clean under valgrind memcheck"
