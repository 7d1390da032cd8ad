#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target over its seed corpus, then fuzzes each
# for a few seconds (about a minute in all). Exits non-zero on any finding.
# FUZZ_SHORT_SECONDS overrides the time of each target's run.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"

# These short runs are part of the test command, which may share a loaded machine: a
# unit's wall time there says little about its work, so only a unit that hangs is a
# finding here (the long runs take one second; the tests bound the work of hostile inputs
# by fields formatted, not by time).
export NETSIFT_FUZZ_TIMEOUT=${NETSIFT_FUZZ_TIMEOUT:-25}
build_fuzzers
mapfile -t targets < <(fuzz_targets)
seconds=${FUZZ_SHORT_SECONDS:-$(( 60 / ${#targets[@]} ))}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=()
for target in "${targets[@]}"; do
  log="$build/logs/$target-short.log"
  if run_target "$target" "$seconds" "$work/$target" "$log"; then
    summarise_log "$target" "$log"
  else
    summarise_log "$target" "$log"
    echo "=== $target: FINDING (log $log, input in $build/artifacts/$target/)" >&2
    grep -E -A30 '^==[0-9]+==|fuzz check failed|runtime error' "$log" | head -60 >&2 || tail -40 "$log" >&2
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets clean"
