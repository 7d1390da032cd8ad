#!/usr/bin/env bash
# Decodes one deterministic mixed capture with siftcap, tcpdump and tshark, several runs
# each, and prints the median frames per second and the ratios, all from this one run.
# Usage: bench/compare.sh [FRAMES] [RUNS]   (after cmake --build --preset native --target siftcap)
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-100000}
runs=${2:-3}
bin=build/native/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in tcpdump tshark; do
  command -v "$tool" >/dev/null || { echo "compare: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$bin/siftcap" ] || { echo "compare: $bin/siftcap is missing; build the native flavour first" >&2; exit 1; }

python3 bench/make_capture.py "$work/mixed.pcap" "$frames"
echo "capture: $frames frames, $(stat -c %s "$work/mixed.pcap") bytes; machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"

median_fps() {  # command...
  local times=()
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

siftcap1_fps=$(median_fps "$bin/siftcap" -j 1 --mode decode --detail 2 --payload on "$work/mixed.pcap")
siftcap_fps=$(median_fps "$bin/siftcap" --mode decode --detail 2 --payload on "$work/mixed.pcap")
tcpdump_fps=$(median_fps tcpdump -nn -vvv -X -r "$work/mixed.pcap")
tshark_fps=$(median_fps tshark -V -r "$work/mixed.pcap")

printf 'siftcap  %12.0f frames/s  (-j 1)\n' "$siftcap1_fps"
printf 'siftcap  %12.0f frames/s  (-j default: %s threads)\n' "$siftcap_fps" "$(nproc)"
printf 'tcpdump  %12.0f frames/s  (-nn -vvv -X)\n' "$tcpdump_fps"
printf 'tshark   %12.0f frames/s  (-V)\n' "$tshark_fps"
printf 'siftcap -j default/-j 1 %.2f\n' "$(echo "$siftcap_fps / $siftcap1_fps" | bc -l)"
printf 'siftcap/tcpdump %.1f (-j 1: %.1f)   siftcap/tshark %.1f (-j 1: %.1f)\n' \
  "$(echo "$siftcap_fps / $tcpdump_fps" | bc -l)" "$(echo "$siftcap1_fps / $tcpdump_fps" | bc -l)" \
  "$(echo "$siftcap_fps / $tshark_fps" | bc -l)" "$(echo "$siftcap1_fps / $tshark_fps" | bc -l)"
