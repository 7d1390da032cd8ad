# Sourced by run-short.sh and run-long.sh: where the fuzz build lives, how it is built,
# and how one target is run.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/fuzz"
bin="$build/bin"
# The targets load the shipped data files from here (the build compiles them into bin/).
export NETSIFT_DATA_DIR="${NETSIFT_DATA_DIR:-$bin}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

build_fuzzers() {
  (cd "$root" && tools/install-deps.sh && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j2)
}

fuzz_targets() { cat "$build/fuzz-targets.txt"; }

# Data files can be large: let inputs reach past the stores' 100000 bytes.
max_len_of() {
  case "$1" in
    fuzz_protocol_file|fuzz_name_file) echo 110000 ;;
    fuzz_data_compiler) echo 65536 ;;
    fuzz_capture|fuzz_web_capture) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

# Seeds made by the build rather than kept in the repository: the shipped data files.
add_built_seeds() {
  local target=$1 folder=$2
  case "$target" in
    fuzz_protocol_file) [ -f "$NETSIFT_DATA_DIR/PROTOCOL.PTC" ] && cp "$NETSIFT_DATA_DIR/PROTOCOL.PTC" "$folder/shipped" ;;
    fuzz_name_file) [ -f "$NETSIFT_DATA_DIR/SYSTEM.BIN" ] && cp "$NETSIFT_DATA_DIR/SYSTEM.BIN" "$folder/shipped" ;;
  esac
  return 0
}

# run_target TARGET SECONDS WORK_CORPUS LOG [libFuzzer options...]
# A unit slower than NETSIFT_FUZZ_TIMEOUT seconds (default 1) is a finding: no input
# should make one decode slow. libFuzzer measures it in wall time, so a run that shares
# a loaded machine needs either a fair share of it or a longer limit.
# Runs the seed corpus, then fuzzes for SECONDS; new inputs go to WORK_CORPUS and any
# crashing input to build/fuzz/artifacts/TARGET/. Returns libFuzzer's exit status.
run_target() {
  local target=$1 seconds=$2 work=$3 log=$4
  shift 4
  local seeds="$root/fuzz/corpus/$target" artifacts="$build/artifacts/$target" built
  built=$(mktemp -d)
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  [ -d "$seeds" ] || { echo "$target: no seed corpus in $seeds" >&2; return 1; }
  add_built_seeds "$target" "$built"
  local status=0
  "$bin/$target" -max_total_time="$seconds" -max_len="$(max_len_of "$target")" -timeout="${NETSIFT_FUZZ_TIMEOUT:-1}" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" "$work" "$seeds" "$built" >"$log" 2>&1 || status=$?
  rm -rf "$built"
  return $status
}

# The final statistics of a run, on one line.
summarise_log() {
  local target=$1 log=$2
  awk -v target="$target" '
    /^Done [0-9]+ runs in/ { done = $2 " runs in " $5 " s" }
    /^stat::number_of_executed_units:/ { execs = $2 }
    /^stat::new_units_added:/ { added = $2 }
    /^==[0-9]+==ERROR|^SUMMARY: |fuzz check failed|deadly signal|runtime error:/ { findings++ }
    END { printf "%s: executions %s (%s), new units %s, finding lines %d\n", target,
                 execs ? execs : "?", done ? done : "no final line", added ? added : "?", findings }' "$log"
}
