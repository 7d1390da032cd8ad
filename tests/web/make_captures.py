#!/usr/bin/env python3
"""Writes the captures the browser tests open, from the frames of the golden tests.

Usage: make_captures.py OUTPUT_FOLDER

The frames are read from the sources that hold them (siftshow/sample_frames.h and the
golden test's table under tests/golden/), so the captures follow any change there.
  golden.pcap      every golden frame, microsecond pcap
  golden.pcapng    the same frames, pcapng with nanosecond stamps, big-endian
  samples.pcap     the sample program's two frames
  cut.pcap         the golden frames captured to 64 bytes (original lengths kept)
  broken.pcap      the sample frames, the file cut off inside the second frame
  raw.pcap         the IPv4 frames without their Ethernet header, link type RAW (101)
  links.pcapng     one IPv4 packet behind each link type of pcap's numbering the library
                   names, and behind one it does not know (147), one interface each
  radio.pcap       three IPv4 packets behind 802.11 data headers, link type IEEE802_11
                   (105), which the data files do not describe: shown as data
  empty.pcap       a file header and no frames
  jumbo.pcap       one frame of 70000 bytes, more than one request carries
  notes.txt        a file that is no capture
  odd-times.pcap   pcap stamps past 2038 and to 2106, and an all-ones stamp
  odd-times.pcapng stamps out of any calendar's reach (resolution 10^0 with 10^13 s and
                   all ones, offsets of the 64-bit ends and before 1970), and a block
                   whose trailing length differs from its header's
"""
import calendar
import pathlib
import re
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIRST_SECOND = calendar.timegm((2026, 12, 13, 18, 39, 58))
FIRST_MICRO = 123456


def byte_tokens(text):
    """The byte values of a C array body: hex numbers and character literals."""
    values = []
    for token in re.findall(r"0x[0-9A-Fa-f]{2}|'(?:[^'\\]|\\.)'", text):
        values.append(int(token, 16) if token.startswith("0x") else ord(token[1:-1].encode().decode("unicode_escape")))
    return values


def golden_frames():
    samples = (ROOT / "siftshow/sample_frames.h").read_text()
    frames = []
    for name, constant in (("smtp", "kSmtpFrame"), ("snmp", "kSnmpFrame")):
        body = re.search(constant + r"\[\d+\] = \{(.*?)\};", samples, re.S).group(1)
        frames.append((name, bytes(byte_tokens(body))))
    # The table of frames lives beside the golden test, or in it.
    golden = "".join(path.read_text() for path in (ROOT / "tests/golden").glob("golden_frames*.cpp"))
    for match in re.finditer(r'\{"([a-z0-9.-]+)", \{\n(.*?)\n\s*\}\}', golden, re.S):
        frames.append((match.group(1), bytes(byte_tokens(match.group(2)))))
    if len(frames) < 10:
        sys.exit("make_captures: found only %d golden frames; has the test's layout changed?" % len(frames))
    return frames


def stamp(i):
    return FIRST_SECOND + i, (FIRST_MICRO + 1000 * i) % 1000000


def pcap(frames, link_type=1, snap=65535, order="<"):
    out = struct.pack(order + "IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, snap, link_type)
    for i, frame in enumerate(frames):
        seconds, micro = stamp(i)
        captured = frame[:snap]
        out += struct.pack(order + "IIII", seconds, micro, len(captured), len(frame)) + captured
    return out


def pcapng_block(order, kind, body):
    body += b"\0" * (-len(body) % 4)
    length = 12 + len(body)
    return struct.pack(order + "II", kind, length) + body + struct.pack(order + "I", length)


def pcapng(frames, order=">"):
    out = pcapng_block(order, 0x0A0D0D0A, struct.pack(order + "IHHq", 0x1A2B3C4D, 1, 0, -1))
    resolution = struct.pack(order + "HHB", 9, 1, 9) + b"\0\0\0" + struct.pack(order + "HH", 0, 0)
    out += pcapng_block(order, 1, struct.pack(order + "HHI", 1, 0, 262144) + resolution)
    for i, frame in enumerate(frames):
        seconds, micro = stamp(i)
        nanoseconds = seconds * 1000000000 + micro * 1000 + 789  # the page shows microseconds
        out += pcapng_block(order, 6, struct.pack(order + "IIIII", 0, nanoseconds >> 32, nanoseconds & 0xFFFFFFFF,
                                                  len(frame), len(frame)) + frame)
    return out


def jumbo_frame():
    """70000 bytes: the largest IPv4 datagram (UDP, 65507 bytes of text) and padding."""
    payload = bytes(0x41 + i % 26 for i in range(65535 - 28))
    udp = struct.pack("!HHHH", 4000, 4001, 8 + len(payload), 0) + payload
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 1, 0, 64, 17, 0, bytes([10, 0, 0, 1]), bytes([10, 0, 0, 2]))
    frame = bytes.fromhex("0800200907630800200907640800") + header + udp
    return frame + bytes(70000 - len(frame))


def links_pcapng(ipv4, order="<"):
    """One interface per link type, the same IPv4 packet behind each link header."""
    packet = ipv4[0]
    ethernet = bytes.fromhex("0800200907630800200907630800")
    sll_address = bytes.fromhex("080020070d630000")
    links = [
        (1, ethernet[:12] + b"\x08\x00" + packet),
        (101, packet),
        (228, packet),
        (113, struct.pack(">HHH", 4, 1, 6) + sll_address + b"\x08\x00" + packet),
        (276, struct.pack(">HHIHBB", 0x0800, 0, 2, 1, 4, 6) + sll_address + packet),
        (0, struct.pack("<I", 2) + packet),
        (108, struct.pack(">I", 2) + packet),
        (147, packet),  # USER0: a link type the library does not know
    ]
    out = pcapng_block(order, 0x0A0D0D0A, struct.pack(order + "IHHq", 0x1A2B3C4D, 1, 0, -1))
    for link_type, _ in links:
        out += pcapng_block(order, 1, struct.pack(order + "HHI", link_type, 0, 0))
    for i, (_, frame) in enumerate(links):
        seconds, micro = stamp(i)
        microseconds = seconds * 1000000 + micro
        out += pcapng_block(order, 6, struct.pack(order + "IIIII", i, microseconds >> 32, microseconds & 0xFFFFFFFF,
                                                  len(frame), len(frame)) + frame)
    return out


def radio_frame(packet):
    """An 802.11 data frame to the AP (frame control, duration, three addresses, sequence)
    carrying the packet behind an LLC/SNAP header."""
    header = bytes.fromhex("0801 3a01 000c29a1b2c3 080020090763 000c29a1b2c3 1000")
    return header + bytes.fromhex("aaaa03000000 0800") + packet


def odd_times_pcap(frame):
    records = [(2147483648, 0), (4294967295, 999999), (4294967295, 4294967295)]
    out = struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1)
    for seconds, micro in records:
        out += struct.pack("<IIII", seconds, micro, len(frame), len(frame)) + frame
    return out


def odd_times_pcapng(frame, order="<"):
    def interface(resolution, offset):
        options = struct.pack(order + "HHB3x", 9, 1, resolution) + struct.pack(order + "HHq", 14, 8, offset)
        return pcapng_block(order, 1, struct.pack(order + "HHI", 1, 0, 0) + options + struct.pack(order + "HH", 0, 0))

    def packet(interface_id, stamp, trailing=None):
        block = pcapng_block(order, 6, struct.pack(order + "IIIII", interface_id, stamp >> 32, stamp & 0xFFFFFFFF,
                                                   len(frame), len(frame)) + frame)
        return block if trailing is None else block[:-4] + struct.pack(order + "I", trailing)

    out = pcapng_block(order, 0x0A0D0D0A, struct.pack(order + "IHHq", 0x1A2B3C4D, 1, 0, -1))
    out += interface(0, 0) + interface(6, 2 ** 63 - 1) + interface(6, -2 ** 63) + interface(6, -2)
    out += packet(0, 10 ** 13) + packet(0, 2 ** 64 - 1) + packet(1, 5000001) + packet(2, 0) + packet(3, 1500000)
    return out + packet(0, 1, trailing=999) + packet(0, 2)


def main():
    folder = pathlib.Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    named = golden_frames()
    frames = [frame for _, frame in named]
    samples = frames[:2]
    (folder / "golden.pcap").write_bytes(pcap(frames))
    (folder / "golden.pcapng").write_bytes(pcapng(frames))
    (folder / "samples.pcap").write_bytes(pcap(samples))
    (folder / "cut.pcap").write_bytes(pcap(frames, snap=64))
    whole = pcap(samples)
    (folder / "broken.pcap").write_bytes(whole[:len(whole) - 47])
    ipv4 = [frame[14:] for frame in frames if frame[12:14] == b"\x08\x00"]
    (folder / "raw.pcap").write_bytes(pcap(ipv4, link_type=101))
    (folder / "links.pcapng").write_bytes(links_pcapng(ipv4))
    (folder / "radio.pcap").write_bytes(pcap([radio_frame(packet) for packet in ipv4[:3]], link_type=105))
    (folder / "empty.pcap").write_bytes(pcap([]))
    (folder / "jumbo.pcap").write_bytes(pcap([jumbo_frame()], snap=262144))
    (folder / "odd-times.pcap").write_bytes(odd_times_pcap(samples[0]))
    (folder / "odd-times.pcapng").write_bytes(odd_times_pcapng(samples[0]))
    (folder / "notes.txt").write_text("These are notes, not a capture.\n")
    (folder / "frames.txt").write_text("".join(name + "\n" for name, _ in named))


if __name__ == "__main__":
    main()
