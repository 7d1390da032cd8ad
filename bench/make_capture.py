#!/usr/bin/env python3
"""Writes a deterministic pcap of mixed Ethernet frames for the comparison benchmark.

Usage: make_capture.py OUTPUT [COUNT] [MIX]
MIX "payload" (the default): TCP with payload, UDP, ICMP behind IP options, ARP, 802.3 LLC
and SNAP. MIX "small": most frames below 128 bytes, as a busy LAN carries them: TCP
acknowledgements with timestamps, short pushes, DNS queries and answers, ARP, ICMP echo,
some IPv6 and VLAN-tagged frames.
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


def tcp_segment(rng, flags, data):
    options = b"\x01\x01\x08\x0a" + struct.pack("!II", rng.randrange(1 << 32), rng.randrange(1 << 32))
    return struct.pack("!HHIIBBHHH", rng.randrange(1024, 65535), rng.choice([80, 443, 22, 8080]), rng.randrange(1 << 32),
                       rng.randrange(1 << 32), 0x80, flags, 501, 0, 0) + options + data


def small_ack(rng):
    return mac(rng) + mac(rng) + b"\x08\x00" + ipv4(rng, 6, tcp_segment(rng, 0x10, b""))


def small_push(rng):
    return mac(rng) + mac(rng) + b"\x08\x00" + ipv4(rng, 6, tcp_segment(rng, 0x18, text(rng, rng.randrange(8, 48))))


def dns_name(name):
    return b"".join(bytes([len(label)]) + label.encode() for label in name.split(".")) + b"\x00"


def dns_frame(rng, answer):
    name = rng.choice(["example.org", "www.example.com", "mail.example.net", "ntp.example.org"])
    header = struct.pack("!HHHHHH", rng.randrange(65536), 0x8180 if answer else 0x0100, 1, 1 if answer else 0, 0, 0)
    message = header + dns_name(name) + b"\x00\x01\x00\x01"
    if answer:
        message += b"\xc0\x0c\x00\x01\x00\x01" + struct.pack("!IH", 300, 4) + bytes([192, 0, 2, rng.randrange(1, 255)])
    ports = (53, rng.randrange(1024, 65535)) if answer else (rng.randrange(1024, 65535), 53)
    datagram = struct.pack("!HHHH", ports[0], ports[1], 8 + len(message), 0) + message
    return mac(rng) + mac(rng) + b"\x08\x00" + ipv4(rng, 17, datagram)


def small_dns_query(rng):
    return dns_frame(rng, False)


def small_dns_answer(rng):
    return dns_frame(rng, True)


def small_echo(rng):
    body = struct.pack("!BBHHH", 8, 0, 0, rng.randrange(65536), rng.randrange(65536)) + text(rng, 32)
    body = body[:2] + struct.pack("!H", checksum(body)) + body[4:]
    return mac(rng) + mac(rng) + b"\x08\x00" + ipv4(rng, 1, body)


def small_ipv6_ack(rng):
    segment = tcp_segment(rng, 0x10, b"")
    header = struct.pack("!IHBB", 0x60000000, len(segment), 6, 64) + bytes([0x20, 0x01, 0x0D, 0xB8] + [rng.randrange(256) for _ in range(12)]) \
        + bytes([0x20, 0x01, 0x0D, 0xB8] + [rng.randrange(256) for _ in range(12)])
    return mac(rng) + mac(rng) + b"\x86\xdd" + header + segment


def small_vlan_udp(rng):
    datagram = struct.pack("!HHHH", rng.randrange(1024, 65535), 5000, 8 + 16, 0) + text(rng, 16)
    return mac(rng) + mac(rng) + b"\x81\x00" + struct.pack("!H", 0x2000 | rng.randrange(1, 4095)) + b"\x08\x00" \
        + ipv4(rng, 17, datagram)


SMALL_MIX = [small_ack] * 4 + [small_push] * 3 + [small_dns_query, small_dns_answer, arp_frame, small_echo,
                                                   small_ipv6_ack, small_vlan_udp]
MIXES = {"payload": MIX, "small": SMALL_MIX}


def main():
    output = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    mix = MIXES[sys.argv[3] if len(sys.argv) > 3 else "payload"]
    rng = random.Random(20261213)
    with open(output, "wb") as f:
        f.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))
        for i in range(count):
            frame = mix[i % len(mix)](rng)
            f.write(struct.pack("<IIII", 1765000000 + i // 1000, (i % 1000) * 1000, len(frame), len(frame)))
            f.write(frame)


if __name__ == "__main__":
    main()
