#!/usr/bin/python3
"""Writes sample.pcap, the small capture the README's siftcap examples read.

Usage: data/samples/make_sample.py [OUTPUT]   (Debian's python3-scapy)

Eight Ethernet frames a second apart, from 2026-12-13T18:39:58.123456Z on: the sample
program's two frames (a TCP segment to the mail port, an SNMP GetRequest), an ARP request
and its reply, a DNS query and its answer, and an ICMPv6 neighbor solicitation and echo
request. Every byte is fixed, so the file is the same on every run.
"""
import sys
from decimal import Decimal

from scapy.layers.dns import DNS, DNSQR, DNSRR
from scapy.layers.inet import IP, UDP
from scapy.layers.inet6 import ICMPv6EchoRequest, ICMPv6ND_NS, ICMPv6NDOptSrcLLAddr, IPv6
from scapy.layers.l2 import ARP, Ether
from scapy.utils import wrpcap

ORION, MAILHOST = "08:00:20:07:0d:63", "08:00:20:09:4e:d2"
ORION_IP, MAILHOST_IP, RESOLVER_IP = "192.9.200.25", "192.9.200.26", "192.9.200.1"
RESOLVER = "08:00:20:01:02:03"

# The sample program's frames, byte for byte (siftshow/sample_frames.h).
SMTP = bytes.fromhex(
    "08002009 4ed20800 20070d63 08004500 0047986f 00003c06 d5fac009 c819c009"
    "c81a0b75 001937aa 0019043d f0975018 10002455 0000") + b"MAIL From:<alice@example.org>\r\n"
SNMP = bytes.fromhex(
    "00010101 01014000 d8000d3a 08004500 005c0101 40001e11 4ac7c009 c85ac009"
    "c85b00a1 00a10048 0000303e 02010004 06") + b"public" + bytes.fromhex(
    "a0310204 0101009f 02010002 01003023 300c0608 2b060102 01010100 05003013"
    "060f2b06 01020104 14010281 40098148 5b0500")


def frames():
    ident = dict(id=0x4242, flags="DF", ttl=64)
    for frame in SMTP, SNMP:
        packet = Ether(frame)
        assert bytes(packet) == frame
        yield packet
    yield Ether(dst="ff:ff:ff:ff:ff:ff", src=ORION) / ARP(
        op="who-has", hwsrc=ORION, psrc=ORION_IP, pdst=MAILHOST_IP)
    yield Ether(dst=ORION, src=MAILHOST) / ARP(
        op="is-at", hwsrc=MAILHOST, psrc=MAILHOST_IP, hwdst=ORION, pdst=ORION_IP)
    yield Ether(dst=RESOLVER, src=ORION) / IP(src=ORION_IP, dst=RESOLVER_IP, **ident) / UDP(
        sport=40000, dport=53) / DNS(id=0x1234, rd=1, qd=DNSQR(qname="mail.example.org", qtype="A"))
    yield Ether(dst=ORION, src=RESOLVER) / IP(src=RESOLVER_IP, dst=ORION_IP, **ident) / UDP(
        sport=53, dport=40000) / DNS(id=0x1234, qr=1, rd=1, ra=1, qd=DNSQR(qname="mail.example.org", qtype="A"),
                                     an=DNSRR(rrname="mail.example.org", type="A", ttl=3600, rdata=MAILHOST_IP))
    yield Ether(dst="33:33:ff:00:00:1a", src=ORION) / IPv6(
        src="fe80::a00:20ff:fe07:d63", dst="ff02::1:ff00:1a", hlim=255) / ICMPv6ND_NS(
        tgt="fe80::1a") / ICMPv6NDOptSrcLLAddr(lladdr=ORION)
    yield Ether(dst=MAILHOST, src=ORION) / IPv6(
        src="2001:db8::25", dst="2001:db8::26", hlim=64) / ICMPv6EchoRequest(id=7, seq=1, data=b"netsift")


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "sample.pcap"
    packets = []
    for number, packet in enumerate(frames()):
        packet.time = Decimal(1797187198) + Decimal("0.123456") + number
        packets.append(packet)
    wrpcap(output, packets, linktype=1)


if __name__ == "__main__":
    main()
