#!/usr/bin/env bash
# Decodes two deterministic mixed captures (payload-heavy frames, and small frames) with
# siftcap, tcpdump and tshark, several runs each, and prints the median frames per second
# and the ratios, each capture's all from this one run.
# Usage: bench/compare.sh [FRAMES] [RUNS] [SMALL_FRAMES]
#   (after cmake --build --preset native --target siftcap)
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-100000}
runs=${2:-3}
small=${3:-20000}
bin=build/native/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in tcpdump tshark; do
  command -v "$tool" >/dev/null || { echo "compare: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$bin/siftcap" ] || { echo "compare: $bin/siftcap is missing; build the native flavour first" >&2; exit 1; }

median_fps() {  # frames command...
  local frames=$1 times=()
  shift
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>"$work/stderr" || { echo "compare: '$*' failed:" >&2; cat "$work/stderr" >&2; exit 1; }
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  echo "$frames / $median" | bc -l
}

ratio() { echo "$1 / $2" | bc -l; }

# One capture: siftcap at its defaults (-j 1 and one thread per core) against tcpdump's
# most verbose line output, and siftcap's full detail against tshark's packet details.
compare() {  # mix frames
  local mix=$1 count=$2 pcap="$work/$1.pcap"
  python3 bench/make_capture.py "$pcap" "$count" "$mix"
  echo "== $mix capture: $count frames, $(stat -c %s "$pcap") bytes ($(( $(stat -c %s "$pcap") / count )) bytes a frame with its record)"
  local s1 sj s4 tcpdump tshark
  s1=$(median_fps "$count" "$bin/siftcap" -j 1 "$pcap")
  sj=$(median_fps "$count" "$bin/siftcap" "$pcap")
  s4=$(median_fps "$count" "$bin/siftcap" -j 1 --detail 4 "$pcap")
  tcpdump=$(median_fps "$count" tcpdump -nn -vvv -X -r "$pcap")
  tshark=$(median_fps "$count" tshark -V -r "$pcap")
  printf 'siftcap            %10.0f frames/s  (-j 1)\n' "$s1"
  printf 'siftcap            %10.0f frames/s  (-j default: %s threads)\n' "$sj" "$(nproc)"
  printf 'siftcap --detail 4 %10.0f frames/s  (-j 1)\n' "$s4"
  printf 'tcpdump            %10.0f frames/s  (-nn -vvv -X)\n' "$tcpdump"
  printf 'tshark             %10.0f frames/s  (-V)\n' "$tshark"
  printf 'siftcap -j 1 / tcpdump %.1f   -j default / tcpdump %.1f   -j default / -j 1 %.2f\n' \
    "$(ratio "$s1" "$tcpdump")" "$(ratio "$sj" "$tcpdump")" "$(ratio "$sj" "$s1")"
  printf 'siftcap --detail 4 -j 1 / tshark %.1f\n' "$(ratio "$s4" "$tshark")"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
compare payload "$frames"
compare small "$small"
