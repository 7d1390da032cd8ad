"""Shared fixtures: the repository's built programs and data, its reviewed frames, and
small writers of pcap and pcapng files."""

from __future__ import annotations

import os
import re
import struct
import subprocess
from dataclasses import dataclass
from pathlib import Path

import pytest

import netsift

REPOSITORY = Path(__file__).resolve().parents[3]
# The native build holds siftcap, siftshow, the library and the compiled data files.
BUILD_BIN = Path(os.environ.get("NETSIFT_BUILD_BIN", REPOSITORY / "build" / "native" / "bin"))


@pytest.fixture(scope="session")
def data_dir() -> Path:
    for name in ("PROTOCOL.PTC", "SYSTEM.BIN"):
        if not (BUILD_BIN / name).is_file():
            pytest.fail(f"{BUILD_BIN / name} is missing: build the native flavour first (or set NETSIFT_BUILD_BIN)")
    return BUILD_BIN


@pytest.fixture(scope="session")
def siftcap(data_dir) -> Path:
    program = BUILD_BIN / "siftcap"
    if not program.is_file():
        pytest.fail(f"{program} is missing: build the native flavour's siftcap target")
    return program


def run_siftcap(program: Path, data_dir: Path, *arguments) -> subprocess.CompletedProcess:
    return subprocess.run([str(program), "--data-dir", str(data_dir), *map(str, arguments)],
                          capture_output=True, text=True, encoding="latin-1")


# --- the reviewed frames: one source, the C++ test and the sample program that hold them ---

_BYTE = re.compile(r"0x([0-9A-Fa-f]{2})|'(\\.|[^'])'")
_ESCAPES = {"\\r": 13, "\\n": 10, "\\t": 9, "\\0": 0, "\\'": 39, "\\\\": 92}


def _bytes_of(source: str) -> bytes:
    values = []
    for match in _BYTE.finditer(source):
        if match.group(1):
            values.append(int(match.group(1), 16))
        else:
            char = match.group(2)
            values.append(_ESCAPES[char] if char.startswith("\\") else ord(char))
    return bytes(values)


def _sample_frames() -> dict[str, bytes]:
    text = (REPOSITORY / "siftshow" / "sample_frames.h").read_text()
    frames = {}
    for name, size, body in re.findall(r"k(\w+)Frame\[(\d+)\] = \{(.*?)\};", text, re.S):
        data = _bytes_of(body)
        assert len(data) == int(size), f"sample frame {name}: read {len(data)} of {size} bytes"
        frames[name.lower()] = data
    return frames


def _golden_frames() -> dict[str, bytes]:
    golden = REPOSITORY / "tests" / "golden"
    text = (golden / "golden_frames.cpp").read_text() + (golden / "graph_frames.inc").read_text()
    frames = dict(_sample_frames())
    for name, body in re.findall(r'\{"([\w.\-]+)", \{\s*((?:0x[0-9A-Fa-f]{2},\s*)+)\}\}', text):
        frames[name] = _bytes_of(body)
    return frames


GOLDEN_FRAMES = _golden_frames()
SAMPLE_FRAMES = _sample_frames()
assert {"smtp", "snmp"} <= SAMPLE_FRAMES.keys(), "the sample program's frames were not found"
assert len(GOLDEN_FRAMES) >= 18, f"only {len(GOLDEN_FRAMES)} reviewed frames were found"


# --- capture files ---

@dataclass
class Record:
    data: bytes
    seconds: int = 1765000000
    microseconds: int = 0
    original_length: int | None = None  # None: the frame was captured whole
    fraction: int | None = None  # a pcap record's fraction field as written (None: from microseconds)

    @property
    def wire_length(self) -> int:
        return len(self.data) if self.original_length is None else self.original_length


def write_pcap(path: Path, records, link_type: int = 1, snaplen: int = 262144, nanoseconds: bool = False,
               byte_order: str = "<") -> Path:
    magic = 0xA1B23C4D if nanoseconds else 0xA1B2C3D4
    with open(path, "wb") as out:
        out.write(struct.pack(byte_order + "IHHiIII", magic, 2, 4, 0, 0, snaplen, link_type))
        for record in records:
            fraction = record.microseconds * 1000 if nanoseconds else record.microseconds
            if record.fraction is not None:
                fraction = record.fraction
            out.write(struct.pack(byte_order + "IIII", record.seconds, fraction, len(record.data), record.wire_length))
            out.write(record.data)
    return path


def _pcapng_block(block_type: int, body: bytes) -> bytes:
    body += b"\0" * (-len(body) % 4)
    length = 12 + len(body)
    return struct.pack("<II", block_type, length) + body + struct.pack("<I", length)


def write_pcapng(path: Path, records, link_type: int = 1, resolution: int = 6, offset: int = 0) -> Path:
    """pcapng with one interface; resolution is the if_tsresol exponent of ten, offset
    its if_tsoffset in seconds."""
    options = b""
    if resolution != 6:
        options += struct.pack("<HHB3x", 9, 1, resolution)
    if offset:
        options += struct.pack("<HHq", 14, 8, offset)
    if options:
        options += struct.pack("<HH", 0, 0)
    with open(path, "wb") as out:
        out.write(_pcapng_block(0x0A0D0D0A, struct.pack("<IHHq", 0x1A2B3C4D, 1, 0, -1)))
        out.write(_pcapng_block(0x00000001, struct.pack("<HHI", link_type, 0, 262144) + options))
        for record in records:
            stamp = (record.seconds * 10**6 + record.microseconds) * 10 ** (resolution - 6)
            body = struct.pack("<IIIII", 0, stamp >> 32, stamp & 0xFFFFFFFF, len(record.data), record.wire_length)
            out.write(_pcapng_block(0x00000006, body + record.data))
    return path


@pytest.fixture
def decoder(data_dir) -> netsift.Decoder:
    return netsift.Decoder(data_dir, width=55)
