#!/usr/bin/python3
"""Crafts the golden frames of the parse graph's headers with scapy (Debian's
python3-scapy) and writes them as C++ initialisers to graph_frames.inc, and as a pcap
for review with `tshark -V -r FILE`.

  tests/golden/make_graph_frames.py [PCAP]
"""
import sys

from scapy.all import (ARP, DNS, DNSQR, Dot1AD, Dot1Q, Ether, ICMPv6DestUnreach, ICMPv6EchoRequest,
                       ICMPv6MLReport, ICMPv6MLReport2, ICMPv6MLDMultAddrRec, ICMPv6ND_NS,
                       ICMPv6ND_RA, ICMPv6NDOptMTU, ICMPv6NDOptPrefixInfo, ICMPv6NDOptRDNSS,
                       ICMPv6NDOptSrcLLAddr, ICMPv6PacketTooBig, ICMPv6ND_NA, ICMPv6ND_Redirect,
                       ICMPv6NDOptDstLLAddr, ICMPv6NDOptRedirectedHdr, IP, IPOption_NOP, IPOption_RR,
                       IPOption, IPOption_Router_Alert, IPOption_EOL, IPv6, IPv6ExtHdrDestOpt, IPv6ExtHdrFragment,
                       IPv6ExtHdrHopByHop, IPv6ExtHdrRouting, IPv6ExtHdrSegmentRouting, PadN,
                       RouterAlert, TCP, UDP, Raw, wrpcap)

MAC_A = "08:00:20:07:0d:63"   # orion
MAC_B = "08:00:20:09:4e:d2"   # mailhost
MAC_R = "00:00:0c:12:34:56"   # gateway


def eth(dst=MAC_B, src=MAC_A):
    return Ether(dst=dst, src=src)


FRAMES = [
    ("vlan-udp",
     "802.1Q tag (priority 5, VLAN 100) around IPv4 and a UDP DNS query.",
     eth() / Dot1Q(prio=5, vlan=100) / IP(src="192.9.200.25", dst="192.9.200.26", id=0x0201)
     / UDP(sport=1030, dport=53) / DNS(id=0xABCD, qd=DNSQR(qname="example.org"))),
    ("qinq-arp",
     "802.1ad service tag (VLAN 200, drop eligible) over an 802.1Q tag (VLAN 10), then ARP.",
     Ether(dst="ff:ff:ff:ff:ff:ff", src=MAC_A) / Dot1AD(prio=3, id=1, vlan=200) / Dot1Q(vlan=10)
     / ARP(op=1, hwsrc=MAC_A, psrc="192.9.200.25", pdst="192.9.200.26")),
    ("tcp-timestamps",
     "IPv4 TCP segment with PSH: No-Operation, No-Operation, Timestamps, then 18 bytes of data.",
     eth() / IP(src="192.9.200.25", dst="192.9.200.26", id=0x0202, tos=0x02)
     / TCP(sport=40000, dport=80, seq=1000, ack=2000, flags="PA", window=502,
           options=[("NOP", None), ("NOP", None), ("Timestamp", (123456, 654321))])
     / Raw(b"GET / HTTP/1.0\r\n\r\n")),
    ("tcp-first-timestamps",
     "IPv4 TCP acknowledgement whose first option is Timestamps, then a SACK option of two "
     "blocks and a Fast Open cookie.",
     eth() / IP(src="192.9.200.26", dst="192.9.200.25", id=0x0209)
     / TCP(sport=80, dport=40000, seq=2000, ack=1018, flags="A", window=509,
           options=[("Timestamp", (654400, 123456)), ("SAck", (5000, 6000, 7000, 8000)),
                    ("TFO", b"\x01\x02\x03\x04")])),
    ("ipv6-tcp-syn",
     "IPv6 TCP SYN with ECN setup (CWR, ECE) and the options of a Linux SYN: MSS, SACK "
     "permitted, Timestamps, No-Operation, Window Scale.",
     eth() / IPv6(src="2001:db8::25", dst="2001:db8::1:0:0:26", tc=0xB8, fl=0x12345, hlim=64)
     / TCP(sport=40001, dport=22, seq=3000, flags="SEC", window=64800,
           options=[("MSS", 1440), ("SAckOK", b""), ("Timestamp", (1, 0)), ("NOP", None), ("WScale", 7)])),
    ("ipv6-extension-headers",
     "IPv6 with a hop-by-hop header (Router Alert, PadN), destination options (PadN), the "
     "first of two fragments, then UDP to syslog.",
     eth() / IPv6(src="fe80::a00:20ff:fe07:d63", dst="ff02::16", hlim=1)
     / IPv6ExtHdrHopByHop(options=[RouterAlert(value=0), PadN(optdata=b"")])
     / IPv6ExtHdrDestOpt(options=[PadN(optdata=b"\x00\x00\x00\x00")])
     / IPv6ExtHdrFragment(offset=0, m=1, id=0x11223344)
     / UDP(sport=514, dport=514) / Raw(b"<13>hello")),
    ("ipv6-routing",
     "IPv6 with a segment routing header of two segments, then a routing header of type "
     "0 with one address, then a UDP datagram.",
     eth() / IPv6(src="2001:db8::25", dst="2001:db8::a")
     / IPv6ExtHdrSegmentRouting(addresses=["2001:db8::a", "2001:db8::b"], segleft=1)
     / IPv6ExtHdrRouting(addresses=["2001:db8::c"], segleft=1)
     / UDP(sport=1234, dport=9) / Raw(b"\x00\x01")),
    ("ipv6-in-ipv4",
     "IPv6 carried in IPv4 (protocol 41), an ICMPv6 echo request inside.",
     eth() / IP(src="192.9.200.25", dst="192.9.200.26", id=0x020A)
     / IPv6(src="2001:db8::25", dst="2001:db8::26") / ICMPv6EchoRequest(id=1, seq=2, data=b"6in4")),
    ("icmpv6-echo",
     "ICMPv6 echo request with 8 bytes of data.",
     eth() / IPv6(src="2001:db8::25", dst="2001:db8::26") / ICMPv6EchoRequest(id=0x0300, seq=7, data=b"abcdefgh")),
    ("icmpv6-neighbor-solicitation",
     "Neighbor solicitation to a solicited-node group, with the source link-layer address.",
     Ether(dst="33:33:ff:00:00:26", src=MAC_A)
     / IPv6(src="fe80::a00:20ff:fe07:d63", dst="ff02::1:ff00:26", hlim=255)
     / ICMPv6ND_NS(tgt="2001:db8::26") / ICMPv6NDOptSrcLLAddr(lladdr=MAC_A)),
    ("icmpv6-neighbor-advertisement",
     "Solicited neighbor advertisement (router, override) with the target link-layer address.",
     Ether(dst=MAC_A, src=MAC_R) / IPv6(src="2001:db8::26", dst="fe80::a00:20ff:fe07:d63", hlim=255)
     / ICMPv6ND_NA(R=1, S=1, O=1, tgt="2001:db8::26") / ICMPv6NDOptDstLLAddr(lladdr=MAC_R)),
    ("icmpv6-redirect",
     "Redirect to a better first hop, with its link-layer address and the start of the "
     "redirected packet.",
     Ether(dst=MAC_A, src=MAC_R) / IPv6(src="fe80::200:cff:fe12:3456", dst="fe80::a00:20ff:fe07:d63", hlim=255)
     / ICMPv6ND_Redirect(tgt="fe80::1", dst="2001:db8:5::1") / ICMPv6NDOptDstLLAddr(lladdr="00:a0:c9:0a:0b:0c")
     / ICMPv6NDOptRedirectedHdr(pkt=bytes(IPv6(src="2001:db8::25", dst="2001:db8:5::1") / UDP(sport=1, dport=9)))),
    ("icmpv6-router-advertisement",
     "Router advertisement (managed, preference high) with source link-layer address, MTU, "
     "prefix information and recursive DNS server options.",
     Ether(dst="33:33:00:00:00:01", src=MAC_R)
     / IPv6(src="fe80::200:cff:fe12:3456", dst="ff02::1", hlim=255)
     / ICMPv6ND_RA(chlim=64, M=1, prf=1, routerlifetime=1800, reachabletime=30000, retranstimer=1000)
     / ICMPv6NDOptSrcLLAddr(lladdr=MAC_R) / ICMPv6NDOptMTU(mtu=1500)
     / ICMPv6NDOptPrefixInfo(prefixlen=64, L=1, A=1, validlifetime=86400, preferredlifetime=14400,
                             prefix="2001:db8:1::")
     / ICMPv6NDOptRDNSS(lifetime=600, dns=["2001:db8::53", "2001:db8::54"])),
    ("icmpv6-unreachable",
     "ICMPv6 port unreachable quoting the IPv6 UDP datagram it is about.",
     eth() / IPv6(src="2001:db8::26", dst="2001:db8::25") / ICMPv6DestUnreach(code=4)
     / IPv6(src="2001:db8::25", dst="2001:db8::26", hlim=63) / UDP(sport=1040, dport=69) / Raw(b"\x00\x01x\x00")),
    ("icmpv6-packet-too-big",
     "ICMPv6 packet too big (MTU 1280) quoting an IPv6 TCP segment.",
     eth() / IPv6(src="2001:db8::1", dst="2001:db8::25") / ICMPv6PacketTooBig(mtu=1280)
     / IPv6(src="2001:db8::25", dst="2001:db8::26", plen=1400) / TCP(sport=40001, dport=22, seq=5, ack=6, flags="A")),
    ("mldv1-report",
     "MLDv1 report behind a hop-by-hop Router Alert.",
     Ether(dst="33:33:00:00:00:fb", src=MAC_A) / IPv6(src="fe80::a00:20ff:fe07:d63", dst="ff02::fb", hlim=1)
     / IPv6ExtHdrHopByHop(options=[RouterAlert(value=0), PadN(optdata=b"")]) / ICMPv6MLReport(mladdr="ff02::fb")),
    ("mldv2-report",
     "MLDv2 report of two records, the first with two sources.",
     Ether(dst="33:33:00:00:00:16", src=MAC_A) / IPv6(src="fe80::a00:20ff:fe07:d63", dst="ff02::16", hlim=1)
     / IPv6ExtHdrHopByHop(options=[RouterAlert(value=0), PadN(optdata=b"")])
     / ICMPv6MLReport2(records=[
         ICMPv6MLDMultAddrRec(rtype=1, dst="ff05::1:3", sources=["2001:db8::53", "2001:db8::54"]),
         ICMPv6MLDMultAddrRec(rtype=4, dst="ff02::fb")])),
    ("ipv4-options",
     "IPv4 whose options begin with a No-Operation, then a Record Route of length 7, a "
     "Router Alert and an End of List; UDP behind them.",
     eth() / IP(src="192.9.200.25", dst="192.9.200.26", id=0x0203,
                options=[IPOption_NOP(), IPOption_RR(pointer=4, routers=["192.9.200.25"]),
                         IPOption_Router_Alert(), IPOption_EOL()])
     / UDP(sport=1031, dport=9) / Raw(b"\x30\x00")),
    ("ipv4-record-route-short",
     "IPv4 whose first option is a Record Route of length 7 (one address), then a "
     "No-Operation and a Router Alert: the route entries stop at the option's length.",
     eth() / IP(src="192.9.200.25", dst="192.9.200.26", id=0x0206,
                options=[IPOption_RR(pointer=8, routers=["192.9.200.25"]), IPOption_NOP(), IPOption_Router_Alert()])
     / UDP(sport=1032, dport=9) / Raw(b"\x01\x02")),
    ("ipv4-timestamp-short",
     "IPv4 whose first option is a Timestamp of length 20 (flag 1, two address and stamp "
     "pairs), then a No-Operation, a Router Alert and an End of List.",
     eth() / IP(src="192.9.200.25", dst="192.9.200.26", id=0x0207,
                options=[IPOption(b"\x44\x14\x15\x01\xc0\x09\xc8\x19\x00\x00\x01\x00\xc0\x09\xc8\x1a\x00\x00\x02\x00"),
                         IPOption_NOP(), IPOption_Router_Alert(), IPOption_EOL()])
     / UDP(sport=1033, dport=9) / Raw(b"\x01\x02")),
    ("tcp-bad-option-length",
     "IPv4 TCP whose options are a Maximum Segment Size and then a Timestamps kind with "
     "length 1: the walk ends there and the rest is shown as bytes; 4 bytes of data follow.",
     eth() / IP(src="192.9.200.25", dst="192.9.200.26", id=0x0208)
     / TCP(sport=40002, dport=25, seq=7, ack=8, flags="A", dataofs=8, window=1024)
     / Raw(b"\x02\x04\x05\xb4\x08\x01\x00\x00\x00\x00\x00\x00" + b"QUIT")),
    ("ipv4-router-alert-igmp",
     "IPv4 with a first option Router Alert and IGMP behind it, which no rule names: its "
     "bytes are shown as data.",
     Ether(dst="01:00:5e:00:00:16", src=MAC_A)
     / IP(src="192.9.200.25", dst="224.0.0.22", id=0x0204, ttl=1, proto=2, options=[IPOption_Router_Alert()])
     / Raw(b"\x22\x00\xf9\x02\x00\x00\x00\x01\x04\x00\x00\x00\xef\x01\x02\x03")),
    ("ipv4-fragment",
     "The second fragment of a UDP datagram (offset 1480 bytes): its bytes are data.",
     eth() / IP(src="192.9.200.25", dst="192.9.200.26", id=0x0205, flags=0, frag=185, proto=17)
     / Raw(b"\x5a\x5a\x5a\x5a\x5a\x5a\x5a\x5a\x01\x02\x03\x04")),
]


# HTTP/1.x and TLS handshakes: requests and responses on ports 80 and 8080, and TLS
# records on 443 and, by the wildcard, on 8443. Randoms and keys are fixed byte runs so
# that the frames never change.
from scapy.layers.tls.all import TLS, TLSClientHello, TLSServerHello  # noqa: E402
from scapy.layers.tls.extensions import (ProtocolName, ServerName, TLS_Ext_ALPN,  # noqa: E402
                                         TLS_Ext_ExtendedMasterSecret, TLS_Ext_ServerName,
                                         TLS_Ext_SignatureAlgorithms, TLS_Ext_SupportedGroups,
                                         TLS_Ext_SupportedPointFormat, TLS_Ext_SupportedVersion_CH,
                                         TLS_Ext_SupportedVersion_SH, TLS_Ext_Unknown)
from scapy.layers.tls.keyexchange_tls13 import (KeyShareEntry, TLS_Ext_KeyShare_CH,  # noqa: E402
                                                TLS_Ext_KeyShare_SH)


def web_client(dport, sport=40020, seq=1):
    return (eth() / IP(src="192.9.200.25", dst="192.9.200.26", id=0x0300 + (seq & 0xFF))
            / TCP(sport=sport, dport=dport, seq=seq, ack=1, flags="PA", window=502))


def web_server(sport, dport=40020, seq=1):
    return (eth(MAC_A, MAC_B) / IP(src="192.9.200.26", dst="192.9.200.25", id=0x0400 + (seq & 0xFF))
            / TCP(sport=sport, dport=dport, seq=seq, ack=1, flags="PA", window=509))


def client_hello_record(**fields):
    hello = TLSClientHello(version=0x0303, gmt_unix_time=0x20212223, random_bytes=bytes(range(0x24, 0x40)),
                           comp=[0], **fields)
    return bytes(TLS(type=22, version=0x0301, msg=[hello]))


TLS_KEY = bytes(range(0x40, 0x60))

FRAMES += [
    ("http-get",
     "HTTP GET to port 80 with four header lines and no body.",
     web_client(80) / Raw(b"GET /index.html HTTP/1.1\r\nHost: www.example.org\r\n"
                          b"User-Agent: netsift-test/1.0\r\nAccept: */*\r\nConnection: keep-alive\r\n\r\n")),
    ("http-response",
     "HTTP response from port 80: status line, three header lines, then a body of 27 bytes.",
     web_server(80, dport=40021) / Raw(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 27\r\n"
                          b"Server: netsift-test\r\n\r\n<html><p>Hello</p></html>\r\n")),
    ("http-8080",
     "HTTP POST to port 8080 whose header lines end in bare LF, with a form body.",
     web_client(8080, sport=40022, seq=101) / Raw(b"POST /form HTTP/1.0\nHost: 192.9.200.26:8080\n"
                                     b"Content-Length: 7\n\na=1&b=2")),
    ("tls-client-hello",
     "TLS 1.3 ClientHello to port 443 with GREASE values, a session ID, SNI, ALPN, "
     "supported groups and versions, signature algorithms and two key shares.",
     web_client(443, sport=40023, seq=201) / Raw(client_hello_record(
         sid=bytes(range(0xA0, 0xC0)),
         ciphers=[0x3A3A, 0x1301, 0x1302, 0x1303, 0xC02B, 0xC02F, 0xCCA9, 0xC013, 0x009C, 0x002F, 0x00FF],
         ext=[TLS_Ext_Unknown(type=0x2A2A, val=b""),
              TLS_Ext_ServerName(servernames=[ServerName(servername=b"www.example.org")]),
              TLS_Ext_ExtendedMasterSecret(),
              TLS_Ext_SupportedGroups(groups=[0x4A4A, 0x001D, 0x0017, 0x0018]),
              TLS_Ext_SupportedPointFormat(ecpl=[0]),
              TLS_Ext_ALPN(protocols=[ProtocolName(protocol=b"h2"), ProtocolName(protocol=b"http/1.1")]),
              TLS_Ext_SignatureAlgorithms(sig_algs=[0x0403, 0x0804, 0x0401, 0x0503]),
              TLS_Ext_KeyShare_CH(client_shares=[KeyShareEntry(group=0x4A4A, key_exchange=b"\x00"),
                                                 KeyShareEntry(group=0x001D, key_exchange=TLS_KEY)]),
              TLS_Ext_SupportedVersion_CH(versions=[0x6A6A, 0x0304, 0x0303]),
              TLS_Ext_Unknown(type=0xFF01, val=b"\x00"),
              TLS_Ext_Unknown(type=0x1A1A, val=b"\x00")]))),
    ("tls-server-hello",
     "TLS 1.3 ServerHello from port 443 (supported_versions, key_share), then a "
     "ChangeCipherSpec record and an application data record in the same segment.",
     web_server(443, dport=40024, seq=301)
     / Raw(bytes(TLS(type=22, version=0x0303, msg=[TLSServerHello(
         version=0x0303, gmt_unix_time=0x60616263, random_bytes=bytes(range(0x64, 0x80)),
         sid=bytes(range(0xA0, 0xC0)), cipher=0x1301, comp=0,
         ext=[TLS_Ext_SupportedVersion_SH(version=0x0304),
              TLS_Ext_KeyShare_SH(server_share=KeyShareEntry(group=0x001D, key_exchange=bytes(range(0x80, 0xA0))))])]))
           + b"\x14\x03\x03\x00\x01\x01" + b"\x17\x03\x03\x00\x10" + bytes(range(0xC0, 0xD0)))),
    ("tls-change-cipher-spec-alert",
     "Two TLS records in one segment from port 443: ChangeCipherSpec, then a fatal "
     "handshake_failure alert in the clear.",
     web_server(443, dport=40025, seq=401) / Raw(b"\x14\x03\x03\x00\x01\x01" + b"\x15\x03\x03\x00\x02\x02\x28")),
    ("tls-8443",
     "TLS 1.2 ClientHello to port 8443, taken by the wildcard entry: no session ID, "
     "SNI and the renegotiation SCSV, extensions of no body.",
     web_client(8443, sport=40030, seq=501) / Raw(client_hello_record(
         ciphers=[0xC02F, 0xC030, 0xC027, 0x009E, 0x0035, 0x000A, 0x00FF],
         ext=[TLS_Ext_ServerName(servernames=[ServerName(servername=b"intranet.example")]),
              TLS_Ext_Unknown(type=0x0023, val=b""),
              TLS_Ext_ExtendedMasterSecret()]))),
]


def main():
    packets = []
    lines = ["// Generated by tests/golden/make_graph_frames.py (scapy); do not edit.\n"]
    for name, what, packet in FRAMES:
        data = bytes(packet)
        packets.append(Ether(data))
        lines.append(f"    // {what}\n")
        lines.append(f'    {{"{name}", {{\n')
        for i in range(0, len(data), 16):
            lines.append("      " + ", ".join(f"0x{b:02X}" for b in data[i:i + 16]) + ",\n")
        lines.append("    }},\n")
    with open(__file__.rsplit("/", 1)[0] + "/graph_frames.inc", "w") as out:
        out.writelines(lines)
    if len(sys.argv) > 1:
        wrpcap(sys.argv[1], packets)


if __name__ == "__main__":
    main()
