#!/usr/bin/env bash
# fuzz/run-long.sh TARGET SECONDS [libFuzzer options...]
# One long run of TARGET at the lowest priority, keeping what it learns in
# build/fuzz/corpus/TARGET for the next run. Crashing inputs land in
# build/fuzz/artifacts/TARGET/; the log in build/fuzz/logs/. NETSIFT_FUZZ_NO_BUILD=1
# skips the build (for a second run beside one that is going).
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"

if [ $# -lt 2 ]; then
  echo "usage: fuzz/run-long.sh TARGET SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1 seconds=$2
shift 2

# A lower priority for the build and the run alike, so other work on the machine goes
# first, but not the lowest: a unit's one-second limit is wall time, and at the lowest
# priority a busy machine can starve a unit of a millisecond's work past it.
renice -n 5 -p $$ >/dev/null
[ "${NETSIFT_FUZZ_NO_BUILD:-0}" = 1 ] || build_fuzzers >/dev/null
if ! fuzz_targets | grep -qx "$target"; then
  echo "run-long: no target $target in this build (have: $(fuzz_targets | tr '\n' ' '))" >&2
  exit 2
fi
log="$build/logs/$target-long-$(date +%Y%m%d-%H%M%S).log"
status=0
run_target "$target" "$seconds" "$build/corpus/$target" "$log" "$@" || status=$?
summarise_log "$target" "$log"
[ $status -eq 0 ] || echo "run-long: $target FOUND something (exit $status): see $log and $build/artifacts/$target/" >&2
exit $status
