#!/usr/bin/env python3
"""Writes a deterministic pcap of mixed Ethernet frames for the comparison benchmark.

Usage: make_capture.py OUTPUT [COUNT]
The mix: TCP with payload, UDP, ICMP behind IP options, ARP, 802.3 LLC and SNAP.
"""
import random
import struct
import sys


def checksum(data: bytes) -> int:
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack(f"!{len(data) // 2}H", data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def mac(rng):
    return bytes([rng.choice([0x00, 0x08, 0x3C, 0xA4])] + [rng.randrange(256) for _ in range(5)])


def ipv4(rng, protocol, payload, options=b""):
    words = 5 + len(options) // 4
    header = struct.pack("!BBHHHBBH4s4s", 0x40 | words, 0, 4 * words + len(payload), rng.randrange(65536),
                         0x4000, 64, protocol, 0, bytes([10, 0, rng.randrange(256), rng.randrange(1, 255)]),
                         bytes([192, 168, rng.randrange(256), rng.randrange(1, 255)])) + options
    header = header[:10] + struct.pack("!H", checksum(header)) + header[12:]
    return header + payload


def text(rng, n):
    return bytes(rng.randrange(0x20, 0x7F) for _ in range(n))


def tcp_frame(rng):
    data = text(rng, rng.randrange(100, 1400))
    segment = struct.pack("!HHIIBBHHH", rng.randrange(1024, 65535), rng.choice([80, 443, 25, 22]),
                          rng.randrange(1 << 32), rng.randrange(1 << 32), 0x50, 0x18, 8192, 0, 0) + data
    return mac(rng) + mac(rng) + b"\x08\x00" + ipv4(rng, 6, segment)


def udp_frame(rng):
    data = text(rng, rng.randrange(20, 200))
    datagram = struct.pack("!HHHH", rng.randrange(1024, 65535), rng.choice([53, 161, 123]), 8 + len(data), 0) + data
    return mac(rng) + mac(rng) + b"\x08\x00" + ipv4(rng, 17, datagram)


def icmp_frame(rng):
    route = bytes([7, 11, 4]) + bytes([10, 1, 2, 3, 10, 1, 2, 4]) + b"\x00"
    body = struct.pack("!BBHHH", 8, 0, 0, rng.randrange(65536), rng.randrange(65536)) + text(rng, 32)
    body = body[:2] + struct.pack("!H", checksum(body)) + body[4:]
    return mac(rng) + mac(rng) + b"\x08\x00" + ipv4(rng, 1, body, route)


def arp_frame(rng):
    body = struct.pack("!HHBBH6s4s6s4s", 1, 0x0800, 6, 4, 1, mac(rng), bytes([10, 0, 0, 1]), bytes(6), bytes([10, 0, 0, 2]))
    return b"\xff" * 6 + mac(rng) + b"\x08\x06" + body + bytes(18)


def llc_frame(rng):
    body = bytes([0x42, 0x42, 0x03]) + text(rng, 40)
    return b"\x01\x80\xc2\x00\x00\x00" + mac(rng) + struct.pack("!H", len(body)) + body


def snap_frame(rng):
    ip = ipv4(rng, 17, struct.pack("!HHHH", 5000, 5001, 8 + 24, 0) + text(rng, 24))
    body = bytes([0xAA, 0xAA, 0x03, 0, 0, 0, 0x08, 0x00]) + ip
    return mac(rng) + mac(rng) + struct.pack("!H", len(body)) + body


MIX = [tcp_frame] * 4 + [udp_frame] * 2 + [icmp_frame, arp_frame, llc_frame, snap_frame]


def main():
    output = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    rng = random.Random(20261213)
    with open(output, "wb") as f:
        f.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))
        for i in range(count):
            frame = MIX[i % len(MIX)](rng)
            f.write(struct.pack("<IIII", 1765000000 + i // 1000, (i % 1000) * 1000, len(frame), len(frame)))
            f.write(frame)


if __name__ == "__main__":
    main()
