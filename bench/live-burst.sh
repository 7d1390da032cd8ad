#!/usr/bin/env bash
# Live capture under a burst: sends COUNT (30000) small UDP datagrams over loopback while
# siftcap, then tcpdump -nn, capture them, each writing its text to OUTPUT (/dev/null),
# and prints what each captured and what the kernel dropped, for ROUNDS (3) rounds.
# Usage (as root, after the native build): bench/live-burst.sh [COUNT] [ROUNDS] [OUTPUT] [-- SIFTCAP OPTIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-30000}
rounds=${2:-3}
output=${3:-/dev/null}
shift $(( $# < 3 ? $# : 3 ))
[ "${1:-}" = "--" ] && shift
siftcap_options=("$@")
bin=build/native/bin
port=47999
filter="udp dst port $port"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ "$(id -u)" -eq 0 ] || { echo "live-burst: capturing needs root" >&2; exit 1; }
command -v tcpdump >/dev/null || { echo "live-burst: tcpdump is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
[ -x "$bin/siftcap" ] || { echo "live-burst: $bin/siftcap is missing; build the native flavour first" >&2; exit 1; }

# Waits until process $1 holds a packet socket, that is, until its capture is open.
wait_for_capture() {
  local pid=$1 inode
  for _ in $(seq 3000); do
    for inode in $(awk 'NR > 1 { print $NF }' /proc/net/packet); do
      if ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "socket:\[$inode\]"; then return 0; fi
    done
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}

# run NAME COMMAND...: one capture of one burst; prints NAME and its own exit report.
run() {
  local name=$1
  shift
  "$@" >"$output" 2>"$work/$name.err" &
  local pid=$!
  wait_for_capture "$pid" || { echo "live-burst: $name did not start:" >&2; cat "$work/$name.err" >&2; exit 1; }
  local seconds
  seconds=$(python3 bench/udp_burst.py "$count" "$port")
  # What is still in the capture buffer is decoded before the interrupt: give it time.
  sleep 3
  kill -INT "$pid"
  wait "$pid" || true
  local captured received dropped
  captured=$(grep -Eo '^(siftcap: )?[0-9]+ packets captured|^siftcap: [0-9]+ frames captured' "$work/$name.err" | grep -Eo '[0-9]+' | head -1)
  received=$(grep -Eo '[0-9]+ (packets|frames) received by filter' "$work/$name.err" | grep -Eo '^[0-9]+')
  dropped=$(grep -Eo '[0-9]+ (packets|frames) dropped by kernel' "$work/$name.err" | grep -Eo '^[0-9]+')
  printf '%-8s sent %6d in %5.3f s  captured %6s  received by filter %6s  dropped by kernel %6s\n' \
    "$name" "$count" "$seconds" "$captured" "$received" "$dropped"
}

echo "burst: $count UDP datagrams of 16 bytes on lo; output to $output; machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  echo "round $round"
  run siftcap "$bin/siftcap" -i lo -f "$filter" "${siftcap_options[@]}"
  run tcpdump tcpdump -nn -i lo "$filter"
done
