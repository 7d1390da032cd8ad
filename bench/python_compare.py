#!/usr/bin/env python3
"""Decodes one deterministic mixed capture with the netsift module and with scapy, in turn
over several rounds in this one process (after one untimed run each), and prints the
median frames per second and the ratio.

Usage: build/python/venv/bin/python bench/python_compare.py [FRAMES] [RUNS]
(the venv that tools/test-python.sh makes; bench/make_capture.py writes the capture, the
same mix bench/compare.sh gives siftcap, tcpdump and tshark)

netsift: netsift.read, then Decoder.decode per frame (every switch on, normal detail, the
module's default width and line limit): a list of Line objects with their texts.
scapy:   rdpcap, then show(dump=True) per packet: its field-by-field text, the nearest
         thing it has to the decoder's lines.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import netsift

HERE = Path(__file__).resolve().parent


def seconds_of(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def timed_in_turn(works, runs):
    """The median seconds of each work over runs rounds, the works taking turns within a
    round, so a change in the machine's load falls on both (the machine is shared)."""
    for work in works:
        work()  # warm-up: allocator pools, the capture in the page cache
    rounds = [[seconds_of(work) for work in works] for _ in range(runs)]
    return [statistics.median(column) for column in zip(*rounds)]


def main():
    frames = int(sys.argv[1]) if len(sys.argv) > 1 else 5000
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    from scapy.all import rdpcap  # loads every layer; not part of the timing

    with tempfile.TemporaryDirectory() as work:
        capture = Path(work) / "mixed.pcap"
        subprocess.run([sys.executable, str(HERE / "make_capture.py"), str(capture), str(frames)], check=True)
        decoder = netsift.Decoder()

        def with_netsift():
            lines = 0
            for frame in netsift.read(capture):
                lines += len(decoder.decode(frame))
            assert lines > frames
            return lines

        def with_scapy():
            packets = rdpcap(str(capture))
            for packet in packets:
                packet.show(dump=True)
            assert len(packets) == frames

        netsift_seconds, scapy_seconds = timed_in_turn([with_netsift, with_scapy], runs)
        lines = with_netsift()

    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")), "?")
    print(f"capture: {frames} frames, {capture.name} from bench/make_capture.py; {lines} lines from netsift; "
          f"machine: {os.cpu_count()} cores, {cpu}; load average {os.getloadavg()[0]:.1f}; median of {runs} runs")
    print(f"netsift  {frames / netsift_seconds:12.0f} frames/s  (read + Decoder.decode, library {netsift.library_version()})")
    print(f"scapy    {frames / scapy_seconds:12.0f} frames/s  (rdpcap + show(dump=True))")
    print(f"netsift/scapy {scapy_seconds / netsift_seconds:.1f}")


if __name__ == "__main__":
    main()
