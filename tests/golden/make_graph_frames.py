#!/usr/bin/python3
"""Crafts the golden frames of the parse graph's headers with scapy (Debian's
python3-scapy) and writes them as C++ initialisers to graph_frames.inc, and as a pcap
for review with `tshark -V -r FILE`.

  tests/golden/make_graph_frames.py [PCAP]
"""
import sys

from scapy.all import (ARP, DNS, DNSQR, Dot1AD, Dot1Q, Ether, LLC, SNAP, STP, ICMPv6DestUnreach, ICMPv6EchoRequest,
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
    ("vlan-llc-stp",
     "802.1Q tag (priority 7, VLAN 5) whose type/length field is an 802.3 length of 39: "
     "LLC 42/42 and a rapid spanning tree BPDU, then padding to 60 bytes.",
     Ether(dst="01:80:c2:00:00:00", src=MAC_R) / Dot1Q(prio=7, vlan=5, type=39)
     / LLC(dsap=0x42, ssap=0x42, ctrl=3)
     / STP(version=2, bpdutype=2, bpduflags=0x3C, rootid=32768, rootmac="00:00:0c:12:34:00", pathcost=0,
           bridgeid=32773, bridgemac="00:00:0c:12:34:00", portid=0x8004, age=0, maxage=20, hellotime=2,
           fwddelay=15)
     / Raw(b"\x00" + bytes(3))),
    ("qinq-snap",
     "802.1ad service tag (VLAN 300) over an 802.1Q tag (VLAN 5) whose length opens LLC "
     "AA/AA and SNAP (OUI 0, protocol ARP): an ARP reply, then padding to 64 bytes.",
     Ether(dst=MAC_A, src=MAC_B) / Dot1AD(vlan=300) / Dot1Q(vlan=5, type=36)
     / LLC(dsap=0xAA, ssap=0xAA, ctrl=3) / SNAP(OUI=0, code=0x0806)
     / ARP(op=2, hwsrc=MAC_B, psrc="192.9.200.26", hwdst=MAC_A, pdst="192.9.200.25") / Raw(bytes(6))),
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
     "IPv4 with a first option Router Alert and an IGMPv3 report of one record behind it.",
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
    ("tls-ccs-alert",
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
    ("tls-ccs-finished",
     "TLS 1.2 ChangeCipherSpec, then the encrypted Finished in a handshake record of 40 "
     "bytes whose first 8 (the explicit nonce, 0) read as an empty hello_request.",
     web_client(443, sport=40031, seq=601)
     / Raw(b"\x14\x03\x03\x00\x01\x01" + b"\x16\x03\x03\x00\x28" + bytes(8) + bytes(range(0xD0, 0xF0)))),
    ("tls-encrypted-finished",
     "An encrypted Finished alone in a segment from port 443: its first bytes read as "
     "type 22 and a length of 15929033, which the record of 40 bytes cannot hold.",
     web_server(443, dport=40031, seq=701)
     / Raw(b"\x16\x03\x03\x00\x28" + bytes.fromhex("16f30cc9") + bytes(range(0x50, 0x74)))),
]


# DNS, multicast DNS, LLMNR, DNS over TCP; NetBIOS name service; SNMP v1 and v2c.
from scapy.all import (ASN1_INTEGER, ASN1_OID, ASN1_TIME_TICKS, DNSRR, DNSRRMX, DNSRROPT,
                       DNSRRSOA, DNSRRSRV, EDNS0TLV, LLMNRQuery, SNMP,
                       SNMPbulk, SNMPget, SNMPresponse, SNMPtrapv1, SNMPtrapv2, SNMPvarbind)

MAC_S = "00:00:0c:aa:bb:cc"   # the name server's router side


def ber(tag, content):
    """A BER element: its identifier, its definite length (short or long form), its content."""
    size = len(content)
    length = bytes([size]) if size < 0x80 else bytes([0x80 | ((size.bit_length() + 7) // 8)]) + size.to_bytes((size.bit_length() + 7) // 8, "big")
    return bytes([tag]) + length + content


def with_length(message):
    """A DNS message as TCP carries it: its length in two bytes first."""
    return len(message).to_bytes(2, "big") + message


def nbns_header(ident, flags, qd=0, an=0):
    return ident.to_bytes(2, "big") + flags.to_bytes(2, "big") + bytes([0, qd, 0, an, 0, 0, 0, 0])


def netbios_name(name, suffix, pad=b" "):
    """A NetBIOS name as the name service encodes it: 16 bytes as 32 letters, no scope."""
    raw = name.encode().ljust(15, pad) + bytes([suffix])
    letters = b"".join(bytes([0x41 + (byte >> 4), 0x41 + (byte & 0x0F)]) for byte in raw)
    return b"\x20" + letters + b"\x00"


def oid(dotted):
    """The content bytes of an object identifier."""
    arcs = [int(a) for a in dotted.split(".")]
    out = bytes([40 * arcs[0] + arcs[1]])
    for arc in arcs[2:]:
        chunk = [arc & 0x7F]
        while arc > 0x7F:
            arc >>= 7
            chunk.insert(0, 0x80 | (arc & 0x7F))
        out += bytes(chunk)
    return out


FRAMES += [
    ("dns-query-a",
     "DNS standard query (recursion desired) for the A record of www.example.com.",
     eth(dst=MAC_S) / IP(src="192.9.200.25", dst="192.9.200.1", id=0x0301)
     / UDP(sport=40053, dport=53) / DNS(id=0x1234, rd=1, qd=DNSQR(qname="www.example.com", qtype="A"))),
    ("dns-response-compressed",
     "DNS response to it: a CNAME, then the A and AAAA records of the canonical name, every "
     "name after the question a compression pointer.",
     eth(src=MAC_S, dst=MAC_A) / IP(src="192.9.200.1", dst="192.9.200.25", id=0x0302)
     / UDP(sport=53, dport=40053)
     / DNS(id=0x1234, qr=1, rd=1, ra=1, qd=DNSQR(qname="www.example.com", qtype="A"),
           an=DNSRR(rrname="www.example.com", type="CNAME", ttl=3600, rdata="example.com")
           / DNSRR(rrname="example.com", type="A", ttl=300, rdata="192.0.2.80")
           / DNSRR(rrname="example.com", type="AAAA", ttl=300, rdata="2001:db8::80")).compress()),
    ("dns-response-records",
     "DNS response with MX, TXT (two strings), SRV and PTR answers, and the zone's SOA in "
     "the authority section.",
     eth(src=MAC_S, dst=MAC_A) / IP(src="192.9.200.1", dst="192.9.200.25", id=0x0303)
     / UDP(sport=53, dport=40054)
     / DNS(id=0x2345, qr=1, aa=1, rd=1, ra=1, qd=DNSQR(qname="example.com", qtype=255),
           an=DNSRRMX(rrname="example.com", type="MX", ttl=3600, preference=10, exchange="mail.example.com")
           / DNSRR(rrname="example.com", type="TXT", ttl=3600, rdata=[b"v=spf1 -all", b"hello"])
           / DNSRRSRV(rrname="_sip._udp.example.com", ttl=600, priority=1, weight=5, port=5060,
                      target="sip.example.com")
           / DNSRR(rrname="80.2.0.192.in-addr.arpa", type="PTR", ttl=600, rdata="www.example.com"),
           ns=DNSRRSOA(rrname="example.com", ttl=3600, mname="ns.example.com", rname="hostmaster.example.com",
                       serial=2024010101, refresh=7200, retry=900, expire=1209600, minimum=300)).compress()),
    ("dns-edns",
     "DNS query with EDNS: an OPT record in the additional section (payload 1232, DNSSEC OK) "
     "with a cookie option.",
     eth(dst=MAC_S) / IP(src="192.9.200.25", dst="192.9.200.1", id=0x0304)
     / UDP(sport=40055, dport=53)
     / DNS(id=0x3456, rd=1, ad=1, qd=DNSQR(qname="example.org", qtype="AAAA"),
           ar=DNSRROPT(rclass=1232, z=0x8000,
                       rdata=[EDNS0TLV(optcode=10, optdata=bytes.fromhex("0102030405060708"))]))),
    ("dns-tcp",
     "DNS response over TCP, its two-byte length first: the SOA of example.com.",
     eth(src=MAC_S, dst=MAC_A) / IP(src="192.9.200.1", dst="192.9.200.25", id=0x0305)
     / TCP(sport=53, dport=40056, seq=100, ack=200, flags="PA", window=1024)
     / Raw(with_length(bytes(
         DNS(id=0x4567, qr=1, aa=1, qd=DNSQR(qname="example.com", qtype="SOA"),
             an=DNSRRSOA(rrname="example.com", ttl=3600, mname="ns.example.com", rname="hostmaster.example.com",
                         serial=7, refresh=7200, retry=900, expire=1209600, minimum=300)).compress())))),
    ("mdns-response",
     "Multicast DNS response announcing a printer: a shared PTR, then SRV, TXT and A "
     "records with the cache-flush bit.",
     Ether(dst="01:00:5e:00:00:fb", src=MAC_A) / IP(src="192.9.200.25", dst="224.0.0.251", id=0x0306, ttl=255)
     / UDP(sport=5353, dport=5353)
     / DNS(id=0, qr=1, aa=1, rd=0, qd=None,
           an=DNSRR(rrname="_ipp._tcp.local", type="PTR", ttl=4500, rdata="Printer._ipp._tcp.local")
           / DNSRRSRV(rrname="Printer._ipp._tcp.local", rclass=0x8001, ttl=120, port=631, target="orion.local")
           / DNSRR(rrname="Printer._ipp._tcp.local", type="TXT", rclass=0x8001, ttl=4500, rdata=[b"txtvers=1"])
           / DNSRR(rrname="orion.local", type="A", rclass=0x8001, ttl=120, rdata="192.9.200.25")).compress()),
    ("mdns-query",
     "Multicast DNS query of two questions, the first asking for a unicast response, with "
     "a known answer.",
     Ether(dst="01:00:5e:00:00:fb", src=MAC_B) / IP(src="192.9.200.26", dst="224.0.0.251", id=0x0310, ttl=255)
     / UDP(sport=5353, dport=5353)
     / DNS(id=0, rd=0, qd=DNSQR(qname="_ipp._tcp.local", qtype="PTR", qclass=0x8001)
           / DNSQR(qname="orion.local", qtype="A"),
           an=DNSRR(rrname="_ipp._tcp.local", type="PTR", ttl=4400, rdata="Printer._ipp._tcp.local")).compress()),
    ("llmnr-query",
     "LLMNR query for the A record of the single-label name printer.",
     Ether(dst="01:00:5e:00:00:fc", src=MAC_A) / IP(src="192.9.200.25", dst="224.0.0.252", id=0x0307, ttl=1)
     / UDP(sport=50000, dport=5355) / LLMNRQuery(id=0x5678, qd=DNSQR(qname="printer", qtype="A"))),
    ("nbns-query",
     "NetBIOS name service broadcast query (recursion desired) for the workstation name FRED<00>.",
     Ether(dst="ff:ff:ff:ff:ff:ff", src=MAC_A) / IP(src="192.9.200.25", dst="192.9.200.255", id=0x0308)
     / UDP(sport=137, dport=137)
     / Raw(nbns_header(0x6789, 0x0110, qd=1) + netbios_name("FRED", 0x00) + b"\x00\x20\x00\x01")),
    ("nbns-response",
     "NetBIOS name service positive response: FRED<00> at two addresses, an H-node.",
     eth(src=MAC_B, dst=MAC_A) / IP(src="192.9.200.26", dst="192.9.200.25", id=0x0309)
     / UDP(sport=137, dport=137)
     / Raw(nbns_header(0x6789, 0x8500, an=1) + netbios_name("FRED", 0x00) + b"\x00\x20\x00\x01"
           + (3600).to_bytes(4, "big") + b"\x00\x0c" + b"\x60\x00\xc0\x09\xc8\x1a" + b"\x60\x00\xc0\x09\xc9\x1a")),
    ("nbns-node-status",
     "NetBIOS name service node status (NBSTAT) response listing three names, then the "
     "statistics with the unit ID.",
     eth(src=MAC_B, dst=MAC_A) / IP(src="192.9.200.26", dst="192.9.200.25", id=0x030A)
     / UDP(sport=137, dport=137)
     / Raw(nbns_header(0x789A, 0x8400, an=1) + netbios_name("*", 0x00, pad=b"\x00") + b"\x00\x21\x00\x01"
           + b"\x00\x00\x00\x00" + (1 + 3 * 18 + 46).to_bytes(2, "big") + b"\x03"
           + b"MAILHOST       \x00\x04\x00" + b"WORKGROUP      \x00\x84\x00" + b"MAILHOST       \x20\x04\x00"
           + bytes.fromhex("08002009" "4ed2") + bytes(40))),
    ("snmp-v1-get",
     "SNMPv1 get-request for sysDescr.0 and sysUpTime.0.",
     eth(dst=MAC_B) / IP(src="192.9.200.25", dst="192.9.200.26", id=0x030B)
     / UDP(sport=40161, dport=161)
     / SNMP(version=0, community="public", PDU=SNMPget(id=1001, varbindlist=[
         SNMPvarbind(oid="1.3.6.1.2.1.1.1.0"), SNMPvarbind(oid="1.3.6.1.2.1.1.3.0")]))),
    ("snmp-v2c-response",
     "SNMPv2c get-response of 155 bytes (long-form lengths) with an octet string, time ticks, "
     "counter32, gauge32, counter64, an IP address, an object identifier, an integer and a "
     "noSuchObject exception.",
     eth(src=MAC_B, dst=MAC_A) / IP(src="192.9.200.26", dst="192.9.200.25", id=0x030C)
     / UDP(sport=161, dport=40162)
     / Raw(ber(0x30, ber(0x02, b"\x01") + ber(0x04, b"public") + ber(0xA2, ber(0x02, (1002).to_bytes(2, "big"))
           + ber(0x02, b"\x00") + ber(0x02, b"\x00") + ber(0x30, b"".join(ber(0x30, ber(0x06, oid(name)) + value) for name, value in [
               ("1.3.6.1.2.1.1.1.0", ber(0x04, b"mailhost router")),
               ("1.3.6.1.2.1.1.3.0", ber(0x43, (123456).to_bytes(3, "big"))),
               ("1.3.6.1.2.1.2.2.1.10.1", ber(0x41, b"\x00" + (4000000000).to_bytes(4, "big"))),
               ("1.3.6.1.2.1.2.2.1.5.1", ber(0x42, (100000000).to_bytes(4, "big"))),
               ("1.3.6.1.2.1.31.1.1.1.6.1", ber(0x46, (5000000000).to_bytes(5, "big"))),
               ("1.3.6.1.2.1.4.20.1.1.192.9.200.26", ber(0x40, bytes([192, 9, 200, 26]))),
               ("1.3.6.1.2.1.1.2.0", ber(0x06, oid("1.3.6.1.4.1.8072.3.2.10"))),
               ("1.3.6.1.2.1.1.7.0", ber(0x02, b"\x48")),
               ("1.3.6.1.2.1.1.9.1.2.99", ber(0x80, b""))])))))),
    ("snmp-getbulk",
     "SNMPv2c get-bulk request (no non-repeaters, 10 repetitions) from ifDescr.",
     eth(dst=MAC_B) / IP(src="192.9.200.25", dst="192.9.200.26", id=0x030D)
     / UDP(sport=40163, dport=161)
     / SNMP(version=1, community="private", PDU=SNMPbulk(id=1003, non_repeaters=0, max_repetitions=10,
                                                      varbindlist=[SNMPvarbind(oid="1.3.6.1.2.1.2.2.1.2")]))),
    ("snmp-v1-trap",
     "SNMPv1 trap: linkDown from an enterprise agent, with the ifIndex binding.",
     eth(src=MAC_B, dst=MAC_A) / IP(src="192.9.200.26", dst="192.9.200.25", id=0x030E)
     / UDP(sport=40164, dport=162)
     / SNMP(version=0, community="public", PDU=SNMPtrapv1(
         enterprise="1.3.6.1.4.1.8072.3.2.10", agent_addr="192.9.200.26", generic_trap=2, specific_trap=0,
         time_stamp=4242, varbindlist=[SNMPvarbind(oid="1.3.6.1.2.1.2.2.1.1.2", value=ASN1_INTEGER(2))]))),
    ("snmp-v2-trap",
     "SNMPv2c trap: sysUpTime.0, snmpTrapOID.0 naming linkUp, and ifIndex.",
     eth(src=MAC_B, dst=MAC_A) / IP(src="192.9.200.26", dst="192.9.200.25", id=0x030F)
     / UDP(sport=40165, dport=162)
     / SNMP(version=1, community="public", PDU=SNMPtrapv2(id=1004, varbindlist=[
         SNMPvarbind(oid="1.3.6.1.2.1.1.3.0", value=ASN1_TIME_TICKS(4343)),
         SNMPvarbind(oid="1.3.6.1.6.3.1.1.4.1.0", value=ASN1_OID("1.3.6.1.6.3.1.1.5.4")),
         SNMPvarbind(oid="1.3.6.1.2.1.2.2.1.1.2", value=ASN1_INTEGER(2))]))),
]


# --- DHCP and BOOTP, NTP, LLDP, spanning tree BPDUs ---------------------------------
from scapy.all import BOOTP, DHCP, LLC, STP, Dot3, Padding  # noqa: E402
from scapy.contrib.lldp import (LLDPDUChassisID, LLDPDUEndOfLLDPDU,  # noqa: E402
                                LLDPDUGenericOrganisationSpecific, LLDPDUManagementAddress,
                                LLDPDUPortDescription, LLDPDUPortID, LLDPDUSystemCapabilities,
                                LLDPDUSystemDescription, LLDPDUSystemName, LLDPDUTimeToLive)
import struct  # noqa: E402

CLIENT_MAC = bytes.fromhex("080020070d63")
DHCP_XID = 0x3903F326


def bootp(op, **fields):
    return BOOTP(op=op, chaddr=CLIENT_MAC + bytes(10), xid=DHCP_XID, **fields)


def ntp(first, stratum, poll, precision, delay, dispersion, refid, *stamps):
    """An NTP header from its raw values; each timestamp is (seconds, fraction)."""
    head = struct.pack("!BBbbII4s", first, stratum, poll, precision, delay, dispersion, refid)
    return Raw(head + b"".join(struct.pack("!II", *stamp) for stamp in stamps))


NTP_T1 = (0xEEC9DF6D, 0x1F9ADD38)   # 2026-12-14 03:22:21.123456789 UTC
NTP_T2 = (0xEEC9DF6D, 0x33333333)   # .2 s later, as the server received it
NTP_T3 = (0xEEC9DF6D, 0x40000000)   # .25 s, as it sent its answer
NTP_REF = (0xEEC9DF44, 0x80000000)  # 41 s earlier, half a second in


def bpdu(body, pad_to=60):
    # The 802.3 length counts the LLC header and the BPDU, never the padding.
    frame = Dot3(dst="01:80:c2:00:00:00", src=MAC_A, len=3 + len(body)) / LLC(dsap=0x42, ssap=0x42, ctrl=3) / body
    short = pad_to - len(frame)
    return frame / Padding(bytes(short)) if short > 0 else frame


MST_BODY = (b"\x00" + struct.pack("!H", 64 + 16)             # version 1 length, version 3 length
            + b"\x00" + b"region-1".ljust(32, b"\x00") + struct.pack("!H", 7)
            + bytes.fromhex("ac36177f50283cd4b83821d8ab26de62")
            + struct.pack("!I", 20000) + struct.pack("!H", 0x8000) + bytes.fromhex("080020070d63") + b"\x14"
            # one MSTI: flags, regional root (instance 1), internal cost, priority, port priority, hops
            + b"\x7c" + struct.pack("!H", 0x9001) + bytes.fromhex("00000c123456") + struct.pack("!I", 20000)
            + b"\x80\x80\x14")

FRAMES += [
    ("dhcp-discover",
     "DHCP discover, broadcast flag set: message type, client identifier, requested address, "
     "host name, parameter request list, end.",
     Ether(dst="ff:ff:ff:ff:ff:ff", src=MAC_A) / IP(src="0.0.0.0", dst="255.255.255.255", id=0x0301)
     / UDP(sport=68, dport=67) / bootp(1, flags=0x8000)
     / DHCP(options=[("message-type", "discover"), ("client_id", b"\x01" + CLIENT_MAC),
                     ("requested_addr", "192.9.200.25"), ("hostname", "orion"),
                     ("param_req_list", [1, 3, 6, 15, 51, 58, 59]), "end"])),
    ("dhcp-offer",
     "DHCP offer with a server name and boot file: server identifier, lease, renewal and "
     "rebinding times, subnet mask, two routers, a DNS server, domain name, a vendor option, "
     "end and two bytes of padding.",
     Ether(dst=MAC_A, src=MAC_R) / IP(src="192.9.200.1", dst="192.9.200.25", id=0x0302)
     / UDP(sport=67, dport=68)
     / bootp(2, yiaddr="192.9.200.25", siaddr="192.9.200.1", sname=b"bootserver", file=b"/boot/pxelinux.0")
     / DHCP(options=[("message-type", "offer"), ("server_id", "192.9.200.1"), ("lease_time", 86400),
                     ("renewal_time", 43200), ("rebinding_time", 75600), ("subnet_mask", "255.255.255.0"),
                     ("router", "192.9.200.1", "192.9.200.2"), ("name_server", "192.9.200.53"),
                     ("domain", "example.org"), (43, b"\x01\x02"), "end", "pad", "pad"])),
    ("dhcp-request",
     "DHCP request from a client behind a relay (two hops): requested address, server "
     "identifier, a client identifier of type 0 (text), parameter request list, end.",
     Ether(dst=MAC_R, src=MAC_B) / IP(src="192.9.201.1", dst="192.9.200.1", id=0x0303)
     / UDP(sport=67, dport=67) / bootp(1, hops=2, secs=3, giaddr="192.9.201.1")
     / DHCP(options=[("message-type", "request"), ("requested_addr", "192.9.200.25"),
                     ("server_id", "192.9.200.1"), ("client_id", b"\x00orion-1"),
                     ("param_req_list", [1, 3, 6]), "end"])),
    ("dhcp-ack",
     "DHCP acknowledgement: server identifier, lease time, subnet mask, router, two DNS "
     "servers, end.",
     Ether(dst=MAC_A, src=MAC_R) / IP(src="192.9.200.1", dst="192.9.200.25", id=0x0304)
     / UDP(sport=67, dport=68) / bootp(2, ciaddr="192.9.200.25", yiaddr="192.9.200.25")
     / DHCP(options=[("message-type", "ack"), ("server_id", "192.9.200.1"), ("lease_time", 86400),
                     ("subnet_mask", "255.255.255.0"), ("router", "192.9.200.1"),
                     ("name_server", "192.9.200.53", "192.9.200.54"), "end"])),
    ("bootp-reply",
     "BOOTP reply without the DHCP cookie: a boot file, no server name, a vendor area of "
     "64 zero bytes.",
     Ether(dst=MAC_A, src=MAC_R) / IP(src="192.9.200.1", dst="192.9.200.25", id=0x0305)
     / UDP(sport=67, dport=68)
     / bootp(2, yiaddr="192.9.200.25", siaddr="192.9.200.1", file=b"vmunix", options=bytes(64))),
    ("ntp-client",
     "NTP version 4 client request: stratum 0, no reference, poll 2^10 s, precision "
     "2^-20 s, only the transmit timestamp set.",
     eth() / IP(src="192.9.200.25", dst="192.9.200.26", id=0x0306) / UDP(sport=40123, dport=123)
     / ntp(0x23, 0, 10, -20, 0, 0, bytes(4), (0, 0), (0, 0), (0, 0), NTP_T1)),
    ("ntp-server",
     "NTP version 4 server answer at stratum 2: root delay 1/64 s, root dispersion 0.5 s, "
     "an IPv4 reference and four timestamps.",
     eth(dst=MAC_A, src=MAC_B) / IP(src="192.9.200.26", dst="192.9.200.25", id=0x0307)
     / UDP(sport=123, dport=40123)
     / ntp(0x24, 2, 10, -23, 0x00000400, 0x00008000, bytes([192, 9, 200, 1]), NTP_REF, NTP_T1, NTP_T2, NTP_T3)),
    ("ntp-stratum1",
     "NTP version 3 symmetric active packet of a stratum 1 server synchronized to GPS, the "
     "leap indicator announcing a 61-second minute.",
     eth(dst=MAC_A, src=MAC_B) / IP(src="192.9.200.26", dst="192.9.200.25", id=0x0308)
     / UDP(sport=123, dport=123)
     / ntp(0x59, 1, 6, -29, 0, 0x00000010, b"GPS\x00", NTP_REF, (0, 0), (0, 0), NTP_T3)),
    ("lldp",
     "LLDP of a bridge: chassis ID (MAC), port ID (interface name), time to live, port and "
     "system descriptions, system name, capabilities (bridge and router, bridge enabled), a "
     "management address (IPv4, ifIndex 3, an OID), an IEEE 802.1 port VLAN ID, end.",
     Ether(dst="01:80:c2:00:00:0e", src=MAC_R, type=0x88CC)
     / LLDPDUChassisID(subtype=4, id=bytes.fromhex("00000c123456"))
     / LLDPDUPortID(subtype=5, id=b"Gi0/1")
     / LLDPDUTimeToLive(ttl=120)
     / LLDPDUPortDescription(description=b"uplink to orion")
     / LLDPDUSystemName(system_name=b"gateway")
     / LLDPDUSystemDescription(description=b"Bridge OS 4.2\r\n")
     / LLDPDUSystemCapabilities(mac_bridge_available=1, router_available=1, mac_bridge_enabled=1)
     / LLDPDUManagementAddress(management_address_subtype=1, management_address=bytes([192, 9, 200, 1]),
                               interface_numbering_subtype=2, interface_number=3,
                               object_id=bytes.fromhex("2b060102010202010103"))
     / LLDPDUGenericOrganisationSpecific(org_code=0x0080C2, subtype=1, data=b"\x00\x64")
     / LLDPDUEndOfLLDPDU()),
    ("stp-config",
     "IEEE 802.1D configuration BPDU with topology change: root 32768/0 behind path cost 4, "
     "bridge 32768/1, port 0x8001, message age 1.5 s; padded to 60 bytes.",
     bpdu(STP(bpduflags=0x01, rootid=0x8000, rootmac=MAC_R, pathcost=4, bridgeid=0x8001, bridgemac=MAC_A,
              portid=0x8001, age=1.5, maxage=20, hellotime=2, fwddelay=15))),
    ("stp-rstp",
     "Rapid spanning tree BPDU of a designated port (proposal, learning, forwarding), root "
     "priority 4096 with VLAN 10 as its system ID extension.",
     bpdu(STP(version=2, bpdutype=2, bpduflags=0x3E, rootid=0x100A, rootmac=MAC_R, pathcost=20000,
              bridgeid=0x800A, bridgemac=MAC_A, portid=0x8002, age=1, maxage=20, hellotime=2, fwddelay=15)
          / Raw(b"\x00"))),
    ("stp-mstp",
     "Multiple spanning tree BPDU of region 'region-1' (revision 7) with one MSTI record.",
     bpdu(STP(version=3, bpdutype=2, bpduflags=0x7C, rootid=0x8000, rootmac=MAC_R, pathcost=20000,
              bridgeid=0x8000, bridgemac=MAC_A, portid=0x8001, age=0, maxage=20, hellotime=2, fwddelay=15)
          / Raw(MST_BODY))),
    ("stp-tcn",
     "Topology change notification BPDU: four bytes, then the frame's padding.",
     bpdu(Raw(b"\x00\x00\x00\x80"))),
]


from scapy.contrib.ospf import (OSPF_DBDesc, OSPF_External_LSA, OSPF_Hdr, OSPF_Hello, OSPF_Link,  # noqa: E402
                                OSPF_LSA_Hdr, OSPF_LSAck, OSPF_LSReq, OSPF_LSReq_Item, OSPF_LSUpd,
                                OSPF_Network_LSA, OSPF_Router_LSA, OSPF_SummaryIP_LSA, OSPF_SummaryASBR_LSA,
                                OSPF_NSSA_External_LSA, OSPF_Area_Scope_Opaque_LSA)
from scapy.contrib.ripng import RIPng, RIPngEntry  # noqa: E402
from scapy.layers.rip import RIP, RIPAuth, RIPEntry  # noqa: E402


def ospf_ip(src="192.9.200.1", dst="224.0.0.5", ident=0x0401):
    return IP(src=src, dst=dst, id=ident, ttl=1, tos=0xC0, proto=89)


OSPF_LSA_HEADERS = [
    OSPF_LSA_Hdr(age=310, options=0x22, type=1, id="10.0.0.1", adrouter="10.0.0.1", seq=0x80000005,
                 chksum=0x3A1F, len=48),
    OSPF_LSA_Hdr(age=1200, options=0x22, type=2, id="192.9.200.1", adrouter="10.0.0.1", seq=0x80000002,
                 chksum=0x7B2C, len=32),
]

def rip_ip(src="192.9.200.1", dst="224.0.0.9", ident=0x0501):
    return IP(src=src, dst=dst, id=ident, ttl=1) / UDP(sport=520, dport=520)


def ripng_ip(src="fe80::200:cff:fe12:3456", dst="ff02::9"):
    return IPv6(src=src, dst=dst, hlim=255) / UDP(sport=521, dport=521)


RIP_CUT = (Ether(dst="01:00:5e:00:00:09", src=MAC_R) / rip_ip(ident=0x0505) / RIP(cmd=2, version=2)
           / RIPEntry(addr="10.3.0.0", mask="255.255.0.0", metric=1)
           / RIPEntry(addr="10.4.0.0", mask="255.255.0.0", metric=2))

# Routing protocols: OSPFv2, RIP, RIPng
FRAMES += [
    ("ospf-hello",
     "OSPFv2 hello of the designated router on a broadcast network, no authentication: "
     "option E, two neighbours.",
     Ether(dst="01:00:5e:00:00:05", src=MAC_R) / ospf_ip()
     / OSPF_Hdr(type=1, src="10.0.0.1", area="0.0.0.0")
     / OSPF_Hello(mask="255.255.255.0", hellointerval=10, options=0x02, prio=1, deadinterval=40,
                  router="192.9.200.1", backup="192.9.200.2", neighbors=["10.0.0.2", "10.0.0.3"])),
    ("ospf-db-description",
     "OSPFv2 database description with a simple password: more and master set, two LSA "
     "headers.",
     eth(dst=MAC_A, src=MAC_R) / ospf_ip(dst="192.9.200.25", ident=0x0402)
     / OSPF_Hdr(type=2, src="10.0.0.1", area="0.0.0.1", authtype=1, authdata=int.from_bytes(b"secret\0\0", "big"))
     / OSPF_DBDesc(mtu=1500, options=0x42, dbdescr=0x03, ddseq=4711, lsaheaders=OSPF_LSA_HEADERS)),
    ("ospf-ls-request",
     "OSPFv2 link state request of a router, a network and an AS-external LSA.",
     eth(dst=MAC_R, src=MAC_A) / ospf_ip(src="192.9.200.25", dst="192.9.200.1", ident=0x0403)
     / OSPF_Hdr(type=3, src="10.0.0.2", area="0.0.0.1")
     / OSPF_LSReq(requests=[OSPF_LSReq_Item(type=1, id="10.0.0.1", adrouter="10.0.0.1"),
                            OSPF_LSReq_Item(type=2, id="192.9.200.1", adrouter="10.0.0.1"),
                            OSPF_LSReq_Item(type=5, id="172.16.0.0", adrouter="10.0.0.3")])),
    ("ospf-ls-update",
     "OSPFv2 link state update with MD5 authentication (key 7, a 16-byte digest behind the "
     "packet): a router LSA of an ABR and ASBR with point-to-point, transit and stub links, "
     "a network LSA with two routers, a summary LSA and a type 2 AS-external LSA.",
     Ether(dst="01:00:5e:00:00:05", src=MAC_R) / ospf_ip(ident=0x0404)
     / OSPF_Hdr(type=4, len=184, src="10.0.0.1", area="0.0.0.0", authtype=2, keyid=7, authdatalen=16,
                seq=1700000000)
     / OSPF_LSUpd(lsalist=[
         OSPF_Router_LSA(age=1, options=0x22, id="10.0.0.1", adrouter="10.0.0.1", seq=0x80000006, flags=0x03,
                         linklist=[OSPF_Link(id="10.0.0.2", data="10.1.1.1", type=1, metric=64),
                                   OSPF_Link(id="192.9.200.1", data="192.9.200.1", type=2, metric=10),
                                   OSPF_Link(id="10.1.1.0", data="255.255.255.252", type=3, metric=64)]),
         OSPF_Network_LSA(age=1, options=0x22, id="192.9.200.1", adrouter="10.0.0.1", seq=0x80000003,
                          mask="255.255.255.0", routerlist=["10.0.0.1", "10.0.0.2"]),
         OSPF_SummaryIP_LSA(age=5, options=0x22, id="172.20.0.0", adrouter="10.0.0.1", seq=0x80000001,
                            mask="255.255.0.0", metric=74),
         OSPF_External_LSA(age=7, options=0x20, id="0.0.0.0", adrouter="10.0.0.1", seq=0x80000001,
                           mask="0.0.0.0", ebit=1, metric=1, fwdaddr="0.0.0.0", tag=100)])
     / Raw(bytes(range(0xA0, 0xB0)))),
    ("ospf-ls-ack",
     "OSPFv2 link state acknowledgement of two LSA headers.",
     Ether(dst="01:00:5e:00:00:05", src=MAC_A) / ospf_ip(src="192.9.200.25", ident=0x0405)
     / OSPF_Hdr(type=5, src="10.0.0.2", area="0.0.0.0") / OSPF_LSAck(lsaheaders=OSPF_LSA_HEADERS)),
    ("ospf-nssa-update",
     "OSPFv2 link state update in an NSSA area: an ASBR summary LSA, a type 1 NSSA external "
     "LSA with a forwarding address, and an area-local opaque LSA (a traffic engineering "
     "router address), whose body is not decoded.",
     Ether(dst="01:00:5e:00:00:05", src=MAC_R) / ospf_ip(ident=0x0407)
     / OSPF_Hdr(type=4, src="10.0.0.1", area="0.0.0.2")
     / OSPF_LSUpd(lsalist=[
         OSPF_SummaryASBR_LSA(age=3, options=0x20, id="10.0.0.9", adrouter="10.0.0.1", seq=0x80000004, metric=20),
         OSPF_NSSA_External_LSA(age=3, options=0x08, id="172.30.0.0", adrouter="10.0.0.9", seq=0x80000002,
                                mask="255.255.0.0", ebit=0, metric=30, fwdaddr="192.9.201.9", tag=0),
         OSPF_Area_Scope_Opaque_LSA(age=3, options=0x62, id="1.0.0.0", adrouter="10.0.0.1", seq=0x80000001,
                                    data=bytes.fromhex("00010004") + bytes([10, 0, 0, 1]))])),
    ("ospf-update-cut",
     "OSPFv2 link state update cut off by the capture in the second link of its router LSA.",
     Ether(bytes(Ether(dst="01:00:5e:00:00:05", src=MAC_R) / ospf_ip(ident=0x0406)
                 / OSPF_Hdr(type=4, src="10.0.0.1", area="0.0.0.0")
                 / OSPF_LSUpd(lsalist=[
                     OSPF_Router_LSA(age=1, options=0x22, id="10.0.0.1", adrouter="10.0.0.1", seq=0x80000006,
                                     linklist=[OSPF_Link(id="10.0.0.2", data="10.1.1.1", type=1, metric=64),
                                               OSPF_Link(id="10.1.1.0", data="255.255.255.252", type=3,
                                                         metric=64)])]))[:14 + 20 + 24 + 4 + 20 + 4 + 12 + 6])),
    ("rip-v1-response",
     "RIPv1 response broadcast on the LAN: two routes.",
     Ether(dst="ff:ff:ff:ff:ff:ff", src=MAC_R) / rip_ip(dst="192.9.200.255", ident=0x0501)
     / RIP(cmd=2, version=1) / RIPEntry(addr="10.1.0.0", metric=1) / RIPEntry(addr="172.16.0.0", metric=3)),
    ("rip-v2-request",
     "RIPv2 request for the whole table: one entry of family 0, metric 16.",
     Ether(dst="01:00:5e:00:00:09", src=MAC_A) / rip_ip(src="192.9.200.25", ident=0x0502)
     / RIP(cmd=1, version=2) / RIPEntry(AF=0, metric=16)),
    ("rip-v2-password",
     "RIPv2 response with a simple password: a route with tag and next hop, a default route.",
     Ether(dst="01:00:5e:00:00:09", src=MAC_R) / rip_ip(ident=0x0503) / RIP(cmd=2, version=2)
     / RIPAuth(authtype=2, password=b"rip-key")
     / RIPEntry(RouteTag=100, addr="10.1.0.0", mask="255.255.0.0", nextHop="192.9.200.2", metric=2)
     / RIPEntry(addr="0.0.0.0", mask="0.0.0.0", metric=1)),
    ("rip-v2-digest",
     "RIPv2 response with keyed digest authentication (key 1): a route, then the 16-byte "
     "digest in its trailer entry.",
     Ether(dst="01:00:5e:00:00:09", src=MAC_R) / rip_ip(ident=0x0504) / RIP(cmd=2, version=2)
     / RIPAuth(authtype=3, digestoffset=44, keyid=1, authdatalen=20, seqnum=1700000001)
     / RIPEntry(addr="10.2.0.0", mask="255.255.0.0", metric=4)
     / RIPAuth(authtype=1, authdata=bytes(range(0xB0, 0xC0)))),
    ("rip-v2-cut",
     "RIPv2 response cut off by the capture in its second route.",
     Ether(bytes(RIP_CUT)[:len(RIP_CUT) - 12])),
    ("ripng-response",
     "RIPng response: a next hop entry (metric 0xFF), a /48 route and an unreachable /80 "
     "route with tag 7.",
     Ether(dst="33:33:00:00:00:09", src=MAC_R) / ripng_ip() / RIPng(cmd=2)
     / RIPngEntry(prefix_or_nh="fe80::200:cff:fe12:3456", metric=255)
     / RIPngEntry(prefix_or_nh="2001:db8:1::", prefixlen=48, metric=2)
     / RIPngEntry(prefix_or_nh="2001:db8:2:0:1::", routetag=7, prefixlen=80, metric=16)),
    ("ripng-request",
     "RIPng request for the whole table: prefix ::/0, metric 16.",
     Ether(dst="33:33:00:00:00:09", src=MAC_A) / ripng_ip(src="fe80::a00:20ff:fe07:d63") / RIPng(cmd=1)
     / RIPngEntry(prefix_or_nh="::", prefixlen=0, metric=16)),
]


# --- BGP-4 on TCP port 179 ----------------------------------------------------------
BGP_MARKER = b"\xff" * 16


def bgp_message(kind, body=b""):
    return BGP_MARKER + struct.pack("!HB", 19 + len(body), kind) + body


def bgp_capability(code, value=b""):
    return struct.pack("!BB", code, len(value)) + value


def bgp_parameter(*capabilities):
    value = b"".join(capabilities)
    return struct.pack("!BB", 2, len(value)) + value


def bgp_attribute(flags, kind, value):
    if flags & 0x10:
        return struct.pack("!BBH", flags, kind, len(value)) + value
    return struct.pack("!BBB", flags, kind, len(value)) + value


def bgp_update(withdrawn, attributes, nlri):
    return (struct.pack("!H", len(withdrawn)) + withdrawn + struct.pack("!H", len(attributes)) + attributes
            + nlri)


def bgp_segment(payload, port, client=True, seq=1):
    if client:
        return (eth() / IP(src="192.9.200.1", dst="192.9.200.26", id=0x0401, ttl=1)
                / TCP(sport=port, dport=179, seq=seq, ack=1, flags="PA", window=16384) / Raw(payload))
    return (eth(dst=MAC_A, src=MAC_B) / IP(src="192.9.200.26", dst="192.9.200.1", id=0x0402, ttl=1)
            / TCP(sport=179, dport=port, seq=seq, ack=1, flags="PA", window=16384) / Raw(payload))


BGP_OPEN = bgp_message(1, struct.pack("!BHH4s", 4, 65001, 180, bytes([192, 9, 200, 1])) + (lambda p: bytes([len(p)]) + p)(
    bgp_parameter(bgp_capability(1, struct.pack("!HBB", 1, 0, 1)))
    + bgp_parameter(bgp_capability(1, struct.pack("!HBB", 2, 0, 1)))
    + bgp_parameter(bgp_capability(128), bgp_capability(2))
    + bgp_parameter(bgp_capability(65, struct.pack("!I", 4200000001)))
    + bgp_parameter(bgp_capability(64, struct.pack("!H", 0x8000 | 120) + struct.pack("!HBB", 1, 1, 0x80)))
    + bgp_parameter(bgp_capability(69, struct.pack("!HBB", 1, 1, 3)))))

BGP_UPDATE = bgp_message(2, bgp_update(
    b"\x10\x0a\x02",                                                # 10.2.0.0/16 withdrawn
    bgp_attribute(0x40, 1, b"\x00")
    + bgp_attribute(0x40, 2, struct.pack("!BBIII", 2, 3, 65001, 65002, 4200000001))
    + bgp_attribute(0x40, 3, bytes([192, 9, 200, 1]))
    + bgp_attribute(0x80, 4, struct.pack("!I", 100))
    + bgp_attribute(0x40, 5, struct.pack("!I", 200))
    + bgp_attribute(0x40, 6, b"")
    + bgp_attribute(0xC0, 7, struct.pack("!I4s", 65001, bytes([192, 9, 200, 1])))
    + bgp_attribute(0xC0, 8, struct.pack("!HHHH", 65001, 100, 0xFFFF, 0xFF01)),
    b"\x18\xc0\xa8\x0a" + b"\x08\x0a" + b"\x0c\xac\x10" + b"\x20\xc0\x09\xc8\x19" + b"\x00"))

BGP_UPDATE_IPV6 = bgp_message(2, bgp_update(
    b"",
    bgp_attribute(0x40, 1, b"\x02")
    + bgp_attribute(0x50, 2, struct.pack("!BBII", 2, 2, 65002, 65003) + struct.pack("!BBII", 1, 2, 65010, 65011))
    + bgp_attribute(0x90, 14, struct.pack("!HBB", 2, 1, 16) + bytes.fromhex("20010db8000000000000000000000001")
                    + b"\x00" + b"\x30\x20\x01\x0d\xb8\x00\x01"),
    b""))

BGP_UNREACH_IPV6 = bgp_message(2, bgp_update(
    b"", bgp_attribute(0x80, 15, struct.pack("!HB", 2, 1) + b"\x40\x20\x01\x0d\xb8\x00\x02\x00\x00"), b""))

FRAMES += [
    ("bgp-open",
     "BGP OPEN of AS 65001: multiprotocol IPv4 and IPv6 unicast, route refresh (old and new "
     "code in one parameter), 4-octet AS, graceful restart with one family, ADD-PATH.",
     bgp_segment(BGP_OPEN, 40170)),
    ("bgp-update",
     "BGP UPDATE: a withdrawn /16, ORIGIN, a 4-byte AS_PATH, NEXT_HOP, MED, LOCAL_PREF, "
     "ATOMIC_AGGREGATE, AGGREGATOR, two communities, then five prefixes (a /0 among them).",
     bgp_segment(BGP_UPDATE, 40171)),
    ("bgp-ipv6-keepalive",
     "An IPv6 UPDATE (AS_PATH with a sequence and a set, MP_REACH_NLRI with the extended "
     "length flag), an MP_UNREACH_NLRI UPDATE and a KEEPALIVE in one segment.",
     bgp_segment(BGP_UPDATE_IPV6 + BGP_UNREACH_IPV6 + bgp_message(4), 40172, client=False)),
    ("bgp-notification",
     "BGP ROUTE-REFRESH for IPv4 unicast, then a NOTIFICATION: Cease, administrative "
     "shutdown, with a shutdown communication.",
     bgp_segment(bgp_message(5, struct.pack("!HBB", 1, 0, 1))
                 + bgp_message(3, b"\x06\x02\x08going up"), 40173)),
    ("bgp-cut",
     "A KEEPALIVE, then an UPDATE cut by the segment's end inside its AS_PATH.",
     bgp_segment(bgp_message(4) + BGP_UPDATE[:40], 40174, client=False)),
    ("bgp-no-marker",
     "A segment on port 179 that starts inside a message (no marker): data.",
     bgp_segment(BGP_UPDATE[30:60], 40175)),
    ("bgp-update-as2",
     "BGP UPDATE of a session of 2-byte AS numbers: an AS_PATH of a sequence (200, 1, "
     "23456) and a set (300, 400), AGGREGATOR with a 2-byte AS, AS4_PATH and "
     "AS4_AGGREGATOR, two communities, two large communities, then a /24.",
     bgp_segment(bgp_message(2, bgp_update(
         b"",
         bgp_attribute(0x40, 1, b"\x00")
         + bgp_attribute(0x40, 2, struct.pack("!BBHHH", 2, 3, 200, 1, 23456) + struct.pack("!BBHH", 1, 2, 300, 400))
         + bgp_attribute(0x40, 3, bytes([192, 9, 200, 2]))
         + bgp_attribute(0xC0, 7, struct.pack("!H4s", 23456, bytes([192, 9, 200, 2])))
         + bgp_attribute(0xC0, 17, struct.pack("!BBIII", 2, 3, 200, 1, 4200000001))
         + bgp_attribute(0xC0, 18, struct.pack("!I4s", 4200000001, bytes([192, 9, 200, 2])))
         + bgp_attribute(0xC0, 8, struct.pack("!HHI", 200, 10, 0xFFFFFF01))
         + bgp_attribute(0xC0, 32, struct.pack("!III", 4200000001, 1, 2) + struct.pack("!III", 200, 0, 4294967295)),
         b"\x18\xc6\x33\x64")), 40176)),
    ("bgp-mp-prefixes",
     "BGP UPDATE with MP_REACH_NLRI for IPv4 unicast (a 4-byte next hop, a /16 and a /32) "
     "and MP_UNREACH_NLRI for IPv6 unicast: ::/0, a /32, a /63, a /128, then a length of "
     "129 that no prefix has.",
     bgp_segment(bgp_message(2, bgp_update(
         b"",
         bgp_attribute(0x40, 1, b"\x00")
         + bgp_attribute(0x40, 2, struct.pack("!BBI", 2, 1, 65001))
         + bgp_attribute(0x80, 14, struct.pack("!HBB4sB", 1, 1, 4, bytes([192, 9, 200, 1]), 0)
                         + b"\x10\x0a\x01" + b"\x20\xc0\x09\xc8\x19")
         + bgp_attribute(0x80, 15, struct.pack("!HB", 2, 1) + b"\x00" + b"\x20\x20\x01\x0d\xb8"
                         + b"\x3f\x20\x01\x0d\xb8\x00\x01\x00\x02"
                         + b"\x80\x20\x01\x0d\xb8\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01"
                         + b"\x81\x20\x01"),
         b"")), 40177, client=False)),
]


# --- IGMP, PIM, VRRP, HSRP, syslog --------------------------------------------------
# Messages scapy has no layer for are built from bytes, with their checksums.
from scapy.contrib.igmp import IGMP  # noqa: E402
from scapy.contrib.igmpv3 import IGMPv3, IGMPv3gr, IGMPv3mq, IGMPv3mr  # noqa: E402
from scapy.contrib.pim import (PIMv2GroupAddrs, PIMv2Hdr, PIMv2Hello, PIMv2HelloDRPriority,  # noqa: E402
                               PIMv2HelloGenerationID, PIMv2HelloHoldtime, PIMv2HelloLANPruneDelay,
                               PIMv2HelloLANPruneDelayValue, PIMv2JoinAddrs, PIMv2JoinPrune, PIMv2PruneAddrs)
from scapy.layers.hsrp import HSRP  # noqa: E402
from scapy.layers.inet6 import in6_chksum  # noqa: E402
from scapy.layers.vrrp import VRRP, VRRPv3  # noqa: E402
from scapy.packet import Padding  # noqa: E402
from scapy.utils import checksum as inet_checksum, inet_aton  # noqa: E402

MAC_PIM = "01:00:5e:00:00:0d"
MAC_RP = "00:00:0c:65:43:21"
MAC_VRRP4 = "01:00:5e:00:00:12"


def igmp_ip(src, dst):
    return IP(src=src, dst=dst, ttl=1, id=0x0901, options=[IPOption_Router_Alert()])


def padded(packet, size=60):
    return packet / Padding(b"\x00" * max(0, size - len(packet)))


def pim_raw(pim_type, body, summed=None):
    """A PIM message of TYPE with BODY; the checksum covers SUMMED bytes (all by default)."""
    head = bytes([0x20 | pim_type, 0, 0, 0])
    message = head + body
    ck = inet_checksum(message if summed is None else message[:summed])
    return message[:2] + ck.to_bytes(2, "big") + message[4:]


def enc_unicast(address):
    return b"\x01\x00" + inet_aton(address)


def enc_group(address, mask=32):
    return b"\x01\x00\x00" + bytes([mask]) + inet_aton(address)


def pim_ipv6(hello_options):
    """A PIM hello over IPv6, its checksum over the IPv6 pseudo-header."""
    ip = IPv6(src="fe80::20c:ff:fe12:3456", dst="ff02::d", hlim=1, nh=103)
    message = b"\x20\x00\x00\x00" + hello_options
    ck = in6_chksum(103, ip, message)
    return (Ether(dst="33:33:00:00:00:0d", src=MAC_R) / ip
            / Raw(message[:2] + ck.to_bytes(2, "big") + message[4:]))


HELLO_ADDRESSES = (b"\x00\x18\x00\x0c" + enc_unicast("192.9.201.1") + enc_unicast("10.1.1.1"))


def vrrp_ip(version=2):
    return (Ether(dst=MAC_VRRP4, src="00:00:5e:00:01:0a")
            / IP(src="192.9.200.2", dst="224.0.0.18", ttl=255, id=0x0920 + version, proto=112))


def hsrp_udp(src):
    return (Ether(dst="01:00:5e:00:00:02", src=MAC_R)
            / IP(src=src, dst="224.0.0.2", ttl=1, id=0x0930) / UDP(sport=1985, dport=1985))


def syslog_udp(message, sport=514):
    return (eth() / IP(src="192.9.200.25", dst="192.9.200.26", id=0x0940) / UDP(sport=sport, dport=514)
            / Raw(message))


FRAMES += [
    # Group membership behind the IPv4 Router Alert option, padded to Ethernet's minimum
    # where the message is shorter, so that padding is seen not to read as message bytes.
    ("igmp-v2-query",
     "IGMPv2 general query (max response time 10 s) from the router, padded to 60 bytes.",
     padded(Ether(dst="01:00:5e:00:00:01", src=MAC_R) / igmp_ip("192.9.200.1", "224.0.0.1")
            / IGMP(type=0x11, mrcode=100, gaddr="0.0.0.0"))),
    ("igmp-v2-report",
     "IGMPv2 membership report for 239.1.2.3, padded to 60 bytes.",
     padded(Ether(dst="01:00:5e:01:02:03", src=MAC_A) / igmp_ip("192.9.200.25", "239.1.2.3")
            / IGMP(type=0x16, mrcode=0, gaddr="239.1.2.3"))),
    ("igmp-leave",
     "IGMPv2 leave group for 239.1.2.3 to all routers, padded to 60 bytes.",
     padded(Ether(dst="01:00:5e:00:00:02", src=MAC_A) / igmp_ip("192.9.200.25", "224.0.0.2")
            / IGMP(type=0x17, mrcode=0, gaddr="239.1.2.3"))),
    ("igmp-v3-query",
     "IGMPv3 group-and-source query: max response code 0x8A (exponent 0, mantissa 10), S "
     "set, QRV 2, QQIC 125, two sources.",
     Ether(dst="01:00:5e:01:02:03", src=MAC_R) / igmp_ip("192.9.200.1", "239.1.2.3")
     / IGMPv3(type=0x11, mrcode=0x8A)
     / IGMPv3mq(gaddr="239.1.2.3", s=1, qrv=2, qqic=125, srcaddrs=["192.9.200.7", "192.9.200.8"])),
    ("igmp-v3-report",
     "IGMPv3 report of three group records: include two sources, change to exclude none, "
     "and allow one source behind one word of auxiliary data.",
     Ether(dst="01:00:5e:00:00:16", src=MAC_A) / igmp_ip("192.9.200.25", "224.0.0.22")
     / IGMPv3(type=0x22)
     / IGMPv3mr(records=[IGMPv3gr(rtype=1, maddr="239.1.2.3", srcaddrs=["192.9.200.7", "192.9.200.8"]),
                         IGMPv3gr(rtype=4, maddr="239.9.9.9"),
                         IGMPv3gr(rtype=5, auxdlen=1, maddr="239.1.1.1", srcaddrs=["192.9.200.9"])
                         / Raw(b"\xaa\xbb\xcc\xdd")])),
    ("igmp-v3-report-cut",
     "IGMPv3 report whose only record claims five sources and carries one: the record "
     "ends where the message does.",
     Ether(dst="01:00:5e:00:00:16", src=MAC_A) / igmp_ip("192.9.200.25", "224.0.0.22")
     / IGMPv3(type=0x22) / IGMPv3mr(numgrp=1) / Raw(bytes.fromhex("02000005ef010203c009c807"))),
    # PIM version 2 to ALL-PIM-ROUTERS (hellos, join/prune, assert) and between a router and
    # the rendezvous point (register, register-stop). Messages scapy has no layer for are
    # built from bytes with their checksum.
    ("pim-hello",
     "PIM hello: hold time 105 s, LAN prune delay (T clear, 500 ms, 2500 ms), DR priority 1, "
     "generation ID and an address list of two.",
     Ether(dst=MAC_PIM, src=MAC_R) / IP(src="192.9.200.1", dst="224.0.0.13", ttl=1, id=0x0911, proto=103)
     / PIMv2Hdr(type=0)
     / PIMv2Hello(option=[PIMv2HelloHoldtime(holdtime=105),
                          PIMv2HelloLANPruneDelay(value=[PIMv2HelloLANPruneDelayValue(t=0, propagation_delay=500,
                                                                                       override_interval=2500)]),
                          PIMv2HelloDRPriority(dr_priority=1), PIMv2HelloGenerationID(generation_id=0x2B3C4D5E)])
     / Raw(HELLO_ADDRESSES)),
    ("pim-join-prune",
     "PIM join/prune to upstream 192.9.200.1, hold time 210 s: group 239.1.2.3 joins the RP "
     "tree (wildcard) and prunes two sources off it; group 239.4.5.6 joins one source.",
     Ether(dst=MAC_PIM, src=MAC_A) / IP(src="192.9.200.25", dst="224.0.0.13", ttl=1, id=0x0912, proto=103)
     / PIMv2Hdr(type=3)
     / PIMv2JoinPrune(up_neighbor_ip="192.9.200.1", holdtime=210, jp_ips=[
         PIMv2GroupAddrs(gaddr="239.1.2.3",
                         join_ips=[PIMv2JoinAddrs(sparse=1, wildcard=1, rpt=1, src_ip="192.9.201.9")],
                         prune_ips=[PIMv2PruneAddrs(sparse=1, wildcard=0, rpt=1, src_ip="10.1.1.7"),
                                    PIMv2PruneAddrs(sparse=1, wildcard=0, rpt=1, src_ip="10.1.1.8")]),
         PIMv2GroupAddrs(gaddr="239.4.5.6",
                         join_ips=[PIMv2JoinAddrs(sparse=1, wildcard=0, rpt=0, src_ip="10.1.1.7")])])),
    ("pim-register",
     "PIM register to the RP with the first data packet inside: an IPv4 UDP datagram from "
     "10.1.1.7 to 239.1.2.3 (the checksum covers the PIM header only).",
     Ether(dst=MAC_RP, src=MAC_R) / IP(src="192.9.200.1", dst="192.9.201.9", id=0x0913, proto=103)
     / Raw(pim_raw(1, b"\x00\x00\x00\x00" + bytes(IP(src="10.1.1.7", dst="239.1.2.3", ttl=15, id=7)
                                               / UDP(sport=5004, dport=5004) / Raw(b"stream")), 8))),
    ("pim-null-register",
     "PIM null-register (N set) carrying the inner IPv4 header alone.",
     Ether(dst=MAC_RP, src=MAC_R) / IP(src="192.9.200.1", dst="192.9.201.9", id=0x0914, proto=103)
     / Raw(pim_raw(1, b"\x40\x00\x00\x00" + bytes(IP(src="10.1.1.7", dst="239.1.2.3", ttl=0, id=0, proto=0)), 8))),
    ("pim-register-stop",
     "PIM register-stop from the RP for group 239.1.2.3 and source 10.1.1.7.",
     Ether(dst=MAC_R, src=MAC_RP) / IP(src="192.9.201.9", dst="192.9.200.1", id=0x0915, proto=103)
     / Raw(pim_raw(2, enc_group("239.1.2.3") + enc_unicast("10.1.1.7")))),
    ("pim-assert",
     "PIM assert for (10.1.1.7, 239.1.2.3): RPT bit clear, preference 110, metric 20.",
     Ether(dst=MAC_PIM, src=MAC_R) / IP(src="192.9.200.1", dst="224.0.0.13", ttl=1, id=0x0916, proto=103)
     / Raw(pim_raw(5, enc_group("239.1.2.3") + enc_unicast("10.1.1.7") + (110).to_bytes(4, "big")
                   + (20).to_bytes(4, "big")))),
    ("pim-ipv6-hello",
     "PIM hello over IPv6 (next header 103) to ff02::d: hold time, DR priority, generation ID.",
     pim_ipv6(b"\x00\x01\x00\x02\x00\x69\x00\x13\x00\x04\x00\x00\x00\x01\x00\x14\x00\x04\x11\x22\x33\x44")),
    ("pim-hello-cut",
     "PIM hello whose second option claims 16 bytes and has 2: its type and length, then data.",
     Ether(dst=MAC_PIM, src=MAC_R) / IP(src="192.9.200.1", dst="224.0.0.13", ttl=1, id=0x0917, proto=103)
     / Raw(pim_raw(0, b"\x00\x01\x00\x02\x00\x69\x00\x13\x00\x10\x00\x01"))),
    # VRRP advertisements of virtual router 10 to 224.0.0.18 (ff02::12 for IPv6).
    ("vrrp-v2-text-auth",
     "VRRPv2 advertisement, priority 110, two addresses, simple text password 'secret'.",
     vrrp_ip() / VRRP(vrid=10, priority=110, addrlist=["192.9.200.254", "192.9.200.253"], authtype=1,
                      auth1=0x73656372, auth2=0x65740000)),
    ("vrrp-v2",
     "VRRPv2 advertisement of the address owner (priority 255), no authentication, "
     "advertisement interval 3 s.",
     vrrp_ip() / VRRP(vrid=10, priority=255, adv=3, addrlist=["192.9.200.254"])),
    ("vrrp-v3",
     "VRRPv3 advertisement over IPv4: priority 100, maximum interval 100 centiseconds, two "
     "addresses; padded to 60 bytes.",
     padded(vrrp_ip(3) / VRRPv3(vrid=10, priority=100, adv=100, addrlist=["192.9.200.254", "192.9.200.253"]))),
    ("vrrp-v3-ipv6",
     "VRRPv3 advertisement over IPv6 (next header 112): a link-local and a global address.",
     Ether(dst="33:33:00:00:00:12", src="00:00:5e:00:02:0a")
     / IPv6(src="fe80::20c:ff:fe12:3456", dst="ff02::12", hlim=255)
     / VRRPv3(vrid=10, priority=100, adv=100, addrlist=["fe80::1", "2001:db8::1"])),
    ("vrrp-v3-cut",
     "VRRPv3 over IPv4 whose address count says three and that carries one: the one is shown.",
     vrrp_ip(3) / VRRPv3(vrid=10, priority=100, adv=100, ipcount=3, addrlist=["192.9.200.254"])),
    # HSRP (version 0) hellos and a coup between the routers of group 1 on UDP port 1985.
    ("hsrp-hello",
     "HSRP hello of the active router: hello 3 s, hold 10 s, priority 110, group 1, the "
     "default authentication text, virtual IP 192.9.200.254.",
     hsrp_udp("192.9.200.2") / HSRP(opcode=0, state=16, hellotime=3, holdtime=10, priority=110, group=1,
                                    auth=b"cisco\0\0\0", virtualIP="192.9.200.254")),
    ("hsrp-coup",
     "HSRP coup from a router in the speak state with priority 120 and an eight-letter "
     "authentication text.",
     hsrp_udp("192.9.200.3") / HSRP(opcode=1, state=4, hellotime=3, holdtime=10, priority=120, group=1,
                                    auth=b"standby1", virtualIP="192.9.200.254")),
    ("hsrp-cut",
     "HSRP hello cut short in its authentication data.",
     hsrp_udp("192.9.200.2") / Raw(bytes(HSRP(opcode=0, state=8, priority=100, group=1))[:12])),
    # Syslog datagrams to the log host on UDP port 514.
    ("syslog-bsd",
     "BSD syslog message of priority 13 (user.notice) with no line feed at its end.",
     syslog_udp(b"<13>Dec 14 06:00:00 orion app[12]: disk check done")),
    ("syslog-5424",
     "RFC 5424 message of priority 134 (local0.info) ending in a line feed.",
     syslog_udp(b"<134>1 2026-12-14T06:00:00Z orion app 12 - - started\n", sport=40514)),
    ("syslog-lines",
     "Syslog message of priority 0 (kern.emerg) in two lines, the first ended by CR LF.",
     syslog_udp(b"<0>kernel: panic\r\nreboot\n")),
    ("syslog-no-priority",
     "A datagram to port 514 with no priority in angle brackets: its bytes are data.",
     syslog_udp(b"hello log host")),
]


from scapy.contrib.ospf import (OSPFv3_AS_External_LSA, OSPFv3_DBDesc, OSPFv3_Hdr, OSPFv3_Hello,  # noqa: E402
                                OSPFv3_Inter_Area_Prefix_LSA, OSPFv3_Inter_Area_Router_LSA,
                                OSPFv3_Intra_Area_Prefix_LSA, OSPFv3_Link, OSPFv3_Link_LSA, OSPFv3_LSA_Hdr,
                                OSPFv3_LSAck, OSPFv3_LSReq, OSPFv3_LSReq_Item, OSPFv3_LSUpd, OSPFv3_Network_LSA,
                                OSPFv3_Prefix_Item, OSPFv3_Router_LSA, OSPFv3_Type_7_LSA,
                                ospf_lsa_checksum)


def ospf3_ip(src="fe80::200:cff:fe12:3456", dst="ff02::5"):
    return IPv6(src=src, dst=dst, tc=0xC0, hlim=1)


OSPF3_LSA_HEADERS = [
    OSPFv3_LSA_Hdr(age=310, type=0x2001, id="0.0.0.0", adrouter="10.0.0.1", seq=0x80000005, chksum=0x3A1F, len=56),
    OSPFv3_LSA_Hdr(age=1200, type=0x0008, id="0.0.0.5", adrouter="10.0.0.1", seq=0x80000002, chksum=0x7B2C, len=44),
]

OSPF3_UPDATE = (Ether(dst="33:33:00:00:00:05", src=MAC_R) / ospf3_ip()
                / OSPFv3_Hdr(type=4, src="10.0.0.1", area="0.0.0.0")
                / OSPFv3_LSUpd(lsalist=[
                    OSPFv3_Router_LSA(age=1, id="0.0.0.0", adrouter="10.0.0.1", seq=0x80000004, flags=0x03,
                                      options=0x13,
                                      linklist=[OSPFv3_Link(type=1, metric=64, intid=3, neighintid=7,
                                                            neighbor="10.0.0.2"),
                                                OSPFv3_Link(type=2, metric=10, intid=5, neighintid=5,
                                                            neighbor="10.0.0.1")]),
                    OSPFv3_Network_LSA(age=1, id="0.0.0.5", adrouter="10.0.0.1", seq=0x80000002, options=0x13,
                                       routerlist=["10.0.0.1", "10.0.0.2"]),
                    OSPFv3_Inter_Area_Prefix_LSA(age=3, id="0.0.0.1", adrouter="10.0.0.1", seq=0x80000001, metric=74,
                                                 prefix="2001:db8:7::/48"),
                    OSPFv3_Link_LSA(age=1, id="0.0.0.5", adrouter="10.0.0.1", seq=0x80000001, prio=1, options=0x13,
                                    lladdr="fe80::200:cff:fe12:3456",
                                    prefixlist=[OSPFv3_Prefix_Item(prefix="2001:db8:1::/64", metric=0),
                                                OSPFv3_Prefix_Item(prefixoptions=0x02, prefix="2001:db8:1::1/128",
                                                                   metric=0)]),
                    OSPFv3_Intra_Area_Prefix_LSA(age=1, id="0.0.0.0", adrouter="10.0.0.1", seq=0x80000003,
                                                 reflstype=0x2001, reflsid="0.0.0.0", refadrouter="10.0.0.1",
                                                 prefixlist=[OSPFv3_Prefix_Item(prefix="2001:db8:2::/64", metric=10),
                                                             OSPFv3_Prefix_Item(prefix="2001:db8::/32", metric=20),
                                                             OSPFv3_Prefix_Item(prefixoptions=0x02,
                                                                                prefix="2001:db8::1/128",
                                                                                metric=0)])]))

def ospf3_patched_lsa(lsa, at, value):
    """An LSA's bytes with the byte at `at` replaced and the LSA checksum made good again."""
    data = bytearray(bytes(lsa))
    data[at] = value
    data[16:18] = b"\0\0"
    data[16:18] = ospf_lsa_checksum(bytes(data))
    return bytes(data)


# --- OSPFv3 on IP protocol 89 ----------------------------------------------------
FRAMES += [
    ("ospf3-hello",
     "OSPFv3 hello of the designated router on interface 5: options V6, E and R, two "
     "neighbours.",
     Ether(dst="33:33:00:00:00:05", src=MAC_R) / ospf3_ip()
     / OSPFv3_Hdr(type=1, src="10.0.0.1", area="0.0.0.0")
     / OSPFv3_Hello(intid=5, prio=1, options=0x13, hellointerval=10, deadinterval=40, router="10.0.0.1",
                    backup="10.0.0.2", neighbors=["10.0.0.2", "10.0.0.3"])),
    ("ospf3-db-description",
     "OSPFv3 database description of instance 1 in area 1 with the AF option: init, more "
     "and master set, a router and a link LSA header.",
     eth(dst=MAC_A, src=MAC_R) / ospf3_ip(dst="fe80::a00:20ff:fe07:d63")
     / OSPFv3_Hdr(type=2, src="10.0.0.1", area="0.0.0.1", instance=1)
     / OSPFv3_DBDesc(options=0x113, mtu=1500, dbdescr=0x07, ddseq=4711, lsaheaders=OSPF3_LSA_HEADERS)),
    ("ospf3-ls-request",
     "OSPFv3 link state request of a router, an intra-area prefix and an AS-external LSA.",
     eth(dst=MAC_R, src=MAC_A) / ospf3_ip(src="fe80::a00:20ff:fe07:d63", dst="fe80::200:cff:fe12:3456")
     / OSPFv3_Hdr(type=3, src="10.0.0.2", area="0.0.0.0")
     / OSPFv3_LSReq(requests=[OSPFv3_LSReq_Item(type=0x2001, id="0.0.0.0", adrouter="10.0.0.1"),
                              OSPFv3_LSReq_Item(type=0x2009, id="0.0.0.0", adrouter="10.0.0.1"),
                              OSPFv3_LSReq_Item(type=0x4005, id="0.0.0.1", adrouter="10.0.0.9")])),
    ("ospf3-ls-update",
     "OSPFv3 link state update: a router LSA of an ABR and ASBR with a point-to-point and a "
     "transit link, a network LSA with two routers, an inter-area prefix LSA (/48), a link "
     "LSA with a /64 and a local /128, and an intra-area prefix LSA (/64, /32, /128).",
     OSPF3_UPDATE),
    ("ospf3-external-update",
     "OSPFv3 link state update from an ASBR's area: an inter-area router LSA, a type 2 "
     "AS-external default route (::/0) with forwarding address and route tag, and a type 1 "
     "NSSA LSA for a /80.",
     Ether(dst="33:33:00:00:00:05", src=MAC_R) / ospf3_ip()
     / OSPFv3_Hdr(type=4, src="10.0.0.1", area="0.0.0.2")
     / OSPFv3_LSUpd(lsalist=[
         OSPFv3_Inter_Area_Router_LSA(age=5, id="10.0.0.9", adrouter="10.0.0.1", seq=0x80000001, options=0x13,
                                      metric=20, router="10.0.0.9"),
         OSPFv3_AS_External_LSA(age=7, id="0.0.0.1", adrouter="10.0.0.9", seq=0x80000001, flags=0x07, metric=1,
                                prefix="::/0", fwaddr="2001:db8::9", tag=100),
         OSPFv3_Type_7_LSA(age=7, id="0.0.0.2", adrouter="10.0.0.9", seq=0x80000001, flags=0x00, metric=30,
                           prefix="2001:db8:30:0:1::/80")])),
    ("ospf3-ls-ack",
     "OSPFv3 link state acknowledgement of two LSA headers.",
     Ether(dst="33:33:00:00:00:05", src=MAC_A) / ospf3_ip(src="fe80::a00:20ff:fe07:d63")
     / OSPFv3_Hdr(type=5, src="10.0.0.2", area="0.0.0.0") / OSPFv3_LSAck(lsaheaders=OSPF3_LSA_HEADERS)),
    ("ospf3-update-cut",
     "The OSPFv3 link state update above, cut off by the capture in the address of the "
     "intra-area prefix LSA's third prefix (a /128).",
     Ether(bytes(OSPF3_UPDATE)[:len(OSPF3_UPDATE) - 10])),
    ("ospf3-bad-prefixes",
     "OSPFv3 link state update whose prefixes do not fit: a link LSA's /64 claims 128 bits "
     "(its address would pass the LSA's end), an intra-area prefix LSA's prefix length is "
     "200; both LSAs' lengths and checksums are sound.",
     Ether(dst="33:33:00:00:00:05", src=MAC_R) / ospf3_ip()
     / OSPFv3_Hdr(type=4, src="10.0.0.1", area="0.0.0.0") / OSPFv3_LSUpd(lsacount=2)
     / Raw(ospf3_patched_lsa(OSPFv3_Link_LSA(age=1, id="0.0.0.5", adrouter="10.0.0.1", seq=0x80000001, prio=1,
                                             options=0x13, lladdr="fe80::200:cff:fe12:3456",
                                             prefixlist=[OSPFv3_Prefix_Item(prefix="2001:db8:1::/64", metric=0)]),
                             44, 128)
           + ospf3_patched_lsa(OSPFv3_Intra_Area_Prefix_LSA(age=1, id="0.0.0.0", adrouter="10.0.0.1",
                                                            seq=0x80000003, reflstype=0x2001, reflsid="0.0.0.0",
                                                            refadrouter="10.0.0.1",
                                                            prefixlist=[OSPFv3_Prefix_Item(prefix="2001:db8:2::/64",
                                                                                           metric=10)]),
                               32, 200))),
]


# --- Tunnels: GRE (versions 0 and 1, ERSPAN), IP in IP, VXLAN, Geneve; ESP and AH ----
from scapy.all import AH, ESP, GRE, GRE_PPTP, ICMP, ISAKMP, VXLAN  # noqa: E402
from scapy.contrib.erspan import ERSPAN_II  # noqa: E402
from scapy.contrib.geneve import GENEVE, GeneveOptions  # noqa: E402


def ip4(**kw):
    return eth() / IP(src="192.9.200.25", dst="192.9.200.26", **kw)


def ip6(**kw):
    return eth() / IPv6(src="2001:db8::25", dst="2001:db8::26", **kw)


INNER_ECHO = IP(src="10.1.1.1", dst="10.1.1.2", id=0x0500) / ICMP(id=0x10, seq=1) / Raw(b"tunnel")
ARP_INNER = (Ether(dst="ff:ff:ff:ff:ff:ff", src="02:00:00:00:00:01")
             / ARP(op=1, hwsrc="02:00:00:00:00:01", psrc="10.2.2.1", pdst="10.2.2.2"))
ICV12 = bytes.fromhex("8a1e33c47d02f91b66a0e5d3")


def nested_gre(depth):
    packet = INNER_ECHO
    for _ in range(depth):
        packet = IP(src="10.0.0.1", dst="10.0.0.2") / GRE() / packet
    return eth() / packet


FRAMES += [
    ("gre-ipv4",
     "GRE without options (version 0) around an IPv4 ICMP echo request.",
     ip4(id=0x0601) / GRE() / INNER_ECHO),
    ("gre-key-seq-ipv6",
     "GRE over IPv6 with a key (1000) and a sequence number (7) around an IPv6 UDP datagram.",
     ip6() / GRE(key_present=1, seqnum_present=1, key=1000, sequence_number=7)
     / IPv6(src="2001:db8:1::1", dst="2001:db8:1::2") / UDP(sport=5000, dport=7) / Raw(b"gre6")),
    ("gre-teb-checksum",
     "GRE with a checksum, a key and a sequence number carrying an Ethernet frame "
     "(transparent bridging), an ARP request inside.",
     ip4(id=0x0602) / GRE(chksum_present=1, key_present=1, seqnum_present=1, key=0x0A0B0C0D,
                          sequence_number=1, proto=0x6558)
     / Ether(dst="ff:ff:ff:ff:ff:ff", src="02:00:00:00:00:01")
     / ARP(op=1, hwsrc="02:00:00:00:00:01", psrc="10.2.2.1", pdst="10.2.2.2")),
    ("gre-pptp",
     "PPTP's enhanced GRE (version 1) with a sequence and an acknowledgment number, call "
     "ID 0x4000, around a PPP frame (an LCP echo request).",
     ip4(id=0x0603) / GRE_PPTP(seqnum_present=1, acknum_present=1, call_id=0x4000,
                               sequence_number=12, ack_number=11)
     / Raw(bytes.fromhex("ff03c0210901000801020304"))),
    ("gre-pptp-ack",
     "PPTP's enhanced GRE carrying an acknowledgment alone, no payload.",
     ip4(id=0x0604) / GRE_PPTP(acknum_present=1, call_id=0x4001, ack_number=99)),
    ("gre-truncated",
     "GRE with a key and a sequence number, the frame cut inside the key.",
     Ether(bytes(ip4(id=0x0605) / GRE(key_present=1, seqnum_present=1, key=5, sequence_number=6)
                 / INNER_ECHO)[:40])),
    ("gre-nested",
     "IPv4 GRE nested ten deep around an ICMP echo request: more levels than the frame's hand-backs.",
     nested_gre(10)),
    ("gre-erspan",
     "GRE with a sequence number carrying ERSPAN type II (VLAN 10, 802.1Q, session 5, "
     "index 0x12345) and the mirrored Ethernet frame, an ICMP echo request.",
     ip4(id=0x0606) / GRE(seqnum_present=1, sequence_number=3, proto=0x88BE)
     / ERSPAN_II(ver=1, vlan=10, cos=5, en=2, t=0, session_id=5, index=0x12345)
     / Ether(dst="02:00:00:00:00:02", src="02:00:00:00:00:01") / INNER_ECHO),
    ("ipip",
     "IPv4 in IPv4 (protocol 4) around a UDP DNS query.",
     ip4(id=0x0610) / IP(src="10.3.3.1", dst="10.3.3.2", id=0x0611)
     / UDP(sport=1031, dport=53) / DNS(id=0x1234, qd=DNSQR(qname="example.org"))),
    ("ipv6-in-ipv6",
     "IPv6 in IPv6 (next header 41) around an ICMPv6 echo request.",
     ip6() / IPv6(src="2001:db8:2::1", dst="2001:db8:2::2") / ICMPv6EchoRequest(id=2, seq=3, data=b"6in6")),
    ("vxlan",
     "VXLAN (VNI 100) on UDP 4789 around an Ethernet frame with an ICMP echo request.",
     ip4(id=0x0620) / UDP(sport=49152, dport=4789) / VXLAN(flags=0x08, vni=100)
     / Ether(dst="02:00:00:00:00:02", src="02:00:00:00:00:01") / INNER_ECHO),
    ("vxlan-ipv6",
     "VXLAN over IPv6 (VNI 5000) around an Ethernet frame with an ARP request.",
     ip6() / UDP(sport=49153, dport=4789) / VXLAN(flags=0x08, vni=5000) / ARP_INNER),
    ("geneve-options",
     "Geneve (VNI 0x123456) with two options, one critical, around an Ethernet frame with "
     "an ARP request.",
     ip4(id=0x0621) / UDP(sport=49154, dport=6081)
     / GENEVE(vni=0x123456, proto=0x6558, critical=1,
              options=[GeneveOptions(classid=0x0102, type=0x80, data=b"\x00\x00\x00\x01"),
                       GeneveOptions(classid=0xFFFF, type=3, data=b"abcdefgh")])
     / ARP_INNER),
    ("geneve-ipv4",
     "Geneve without options carrying an IPv4 packet (an ICMP echo request) directly.",
     ip4(id=0x0622) / UDP(sport=49155, dport=6081) / GENEVE(vni=7, proto=0x0800) / INNER_ECHO),
    ("geneve-cut",
     "Geneve whose options length (4 words) passes the end of the frame.",
     ip4(id=0x0623) / UDP(sport=49156, dport=6081) / GENEVE(vni=8, proto=0x6558, optionlen=4)
     / Raw(b"\x01\x02\x03\x04\x05\x06")),
    ("geneve-option-overrun",
     "Geneve whose one option says 3 words of data where the options length leaves 1, "
     "around an Ethernet frame with an ARP request.",
     ip4(id=0x0624) / UDP(sport=49157, dport=6081)
     / GENEVE(vni=9, proto=0x6558, optionlen=2,
              options=[GeneveOptions(classid=0x0101, type=1, length=3, data=b"\x00\x00\x00\x02")])
     / ARP_INNER),
    ("vxlan-cut",
     "VXLAN whose frame ends inside the inner Ethernet header.",
     Ether(bytes(ip4(id=0x0625) / UDP(sport=49158, dport=4789) / VXLAN(flags=0x08, vni=101)
                 / Ether(dst="02:00:00:00:00:02", src="02:00:00:00:00:01") / INNER_ECHO)[:60])),
    ("esp",
     "ESP over IPv4 (SPI 0x1000, sequence 1): the encrypted payload and its ICV as bytes.",
     ip4(id=0x0630) / ESP(spi=0x1000, seq=1) / Raw(bytes(range(0x20, 0x50)))),
    ("esp-ipv6",
     "ESP over IPv6 (SPI 0xC0FFEE01, sequence 42).",
     ip6() / ESP(spi=0xC0FFEE01, seq=42) / Raw(bytes(range(0x80, 0xA0)))),
    ("esp-cut",
     "ESP over IPv4 whose frame ends inside the sequence number.",
     Ether(bytes(ip4(id=0x0636) / ESP(spi=0x1001, seq=2) / Raw(b"\x00" * 8))[:40])),
    ("ah-tcp",
     "AH over IPv4 (transport mode, HMAC-SHA1-96) in front of a TCP SYN.",
     ip4(id=0x0631) / AH(nh=6, payloadlen=4, spi=0x2000, seq=5, icv=ICV12)
     / TCP(sport=40002, dport=22, seq=1, flags="S", window=1024)),
    ("ah-ipv6-icmpv6",
     "AH over IPv6 in front of an ICMPv6 echo request.",
     ip6() / AH(nh=58, payloadlen=4, spi=0x2001, seq=6, icv=ICV12)
     / ICMPv6EchoRequest(id=4, seq=1, data=b"ah6")),
    ("ah-ipv6-tunnel",
     "AH over IPv6 in tunnel mode: an IPv6 UDP datagram inside.",
     ip6() / AH(nh=41, payloadlen=4, spi=0x2002, seq=7, icv=ICV12)
     / IPv6(src="2001:db8:3::1", dst="2001:db8:3::2") / UDP(sport=4000, dport=4001) / Raw(b"tun")),
    ("ah-cut",
     "AH whose payload length (10: 48 bytes) passes the end of the frame.",
     ip4(id=0x0632) / AH(nh=6, payloadlen=10, spi=0x2003, seq=8, icv=ICV12)),
    ("esp-udp",
     "ESP in UDP on port 4500 (NAT traversal), SPI 0xFF001234: the first byte alone would "
     "read as a keepalive.",
     ip4(id=0x0633) / UDP(sport=4500, dport=4500, chksum=0) / ESP(spi=0xFF001234, seq=9)
     / Raw(bytes(range(0x40, 0x60)))),
    ("nat-keepalive",
     "NAT keepalive: one 0xFF byte to UDP port 4500, padded to 60 bytes.",
     ip4(id=0x0634) / UDP(sport=4500, dport=4500) / Raw(b"\xff") / Padding(b"\x00" * 17)),
    ("nat-t-ike",
     "An IKEv2 IKE_AUTH request on UDP port 4500 behind the non-ESP marker: one SK payload.",
     ip4(id=0x0635) / UDP(sport=4500, dport=4500) / Raw(b"\x00\x00\x00\x00")
     / ISAKMP(init_cookie=bytes.fromhex("1122334455667788"), resp_cookie=bytes.fromhex("99aabbccddeeff00"),
              next_payload=46, version=0x20, exch_type=35, flags=0x08, id=1)
     / Raw(bytes.fromhex("00000024") + bytes(32))),
]


# Flow export: sFlow version 5, NetFlow versions 5 and 9, IPFIX.
import socket  # noqa: E402


def words(*values):
    return struct.pack("!%dI" % len(values), *values)


def sflow_part(fmt, body):
    """A sample or a record: its format word, its length, its body."""
    return words(fmt, len(body)) + body


def sflow(agent, seq, uptime, samples, sub=0):
    family = (2, socket.AF_INET6) if ":" in agent else (1, socket.AF_INET)
    return Raw(words(5, family[0]) + socket.inet_pton(family[1], agent)
               + words(sub, seq, uptime, len(samples)) + b"".join(samples))


def flow_sample(seq, source, rate, pool, drops, inp, out, records):
    return sflow_part(1, words(seq, source, rate, pool, drops, inp, out, len(records)) + b"".join(records))


def counter_sample(seq, source, records):
    return sflow_part(2, words(seq, source, len(records)) + b"".join(records))


def raw_header(protocol, frame_length, stripped, header):
    return sflow_part(1, words(protocol, frame_length, stripped, len(header)) + header + bytes(-len(header) % 4))


def to_collector(datagram, dport, src="192.9.200.1"):
    return eth() / IP(src=src, dst="192.9.200.26", id=0x0301) / UDP(sport=50000, dport=dport) / datagram


# A whole frame of a connection's first segment: its header copy ends where its IPv4
# packet does.
SAMPLED = bytes(eth(dst=MAC_R) / IP(src="192.9.200.25", dst="10.1.2.3", id=0x4242)
                / TCP(sport=40000, dport=443, seq=1000, flags="S", window=64240))
SFLOW_SWITCH = sflow_part(1001, words(10, 0, 20, 3))
SFLOW_INTERFACE = sflow_part(1, words(7, 6) + struct.pack("!Q", 1000000000) + words(1, 3)
                             + struct.pack("!Q", 123456789012) + words(1000, 20, 30, 1, 2, 0)
                             + struct.pack("!Q", 987654321) + words(900, 10, 5, 0, 0, 0))
SFLOW_ETHERNET = sflow_part(2, words(1, 2, 3, 4, 0, 5, 0, 0, 0, 0, 6, 0, 7))

FRAMES += [
    ("sflow-flow",
     "sFlow datagram of an IPv4 agent: one flow sample (1 in 512 on interface 3) whose raw "
     "header record holds a whole Ethernet frame (a TCP SYN), then a switch record.",
     to_collector(sflow("192.9.200.1", 17, 3600000, [
         flow_sample(5, 3, 512, 2560, 0, 3, 5, [raw_header(1, len(SAMPLED) + 4, 4, SAMPLED), SFLOW_SWITCH])]),
         6343)),
    ("sflow-flow6",
     "sFlow datagram of an IPv6 agent: a flow sample of a dropped packet with switch and "
     "router (IPv6 next hop) records, then a raw header record holding an IPv4 packet.",
     to_collector(sflow("2001:db8::1", 18, 3601000, [
         flow_sample(6, 0x02000007, 256, 1280, 2, 7, 0x40000000, [
             SFLOW_SWITCH,
             sflow_part(1002, words(2) + socket.inet_pton(socket.AF_INET6, "2001:db8::fe") + words(64, 48)),
             raw_header(11, len(SAMPLED) - 14, 0, SAMPLED[14:])])], sub=1), 6343)),
    ("sflow-counters",
     "sFlow counters sample of interface 7 (generic interface and Ethernet counters), then "
     "a sample of another enterprise.",
     to_collector(sflow("192.9.200.1", 19, 3602000, [
         counter_sample(9, 7, [SFLOW_INTERFACE, SFLOW_ETHERNET]),
         sflow_part(4413 << 12 | 5, bytes(range(8)))]), 6343)),
    ("sflow-cut",
     "sFlow datagram: a flow sample with a router record (IPv4 next hop) and a user record, "
     "then a counters sample whose length runs past the datagram's end.",
     to_collector(sflow("192.9.200.1", 20, 3603000, [
         flow_sample(7, 3, 512, 3072, 0, 3, 0x80000002, [
             sflow_part(1002, words(1) + socket.inet_aton("192.9.200.254") + words(24, 16)),
             sflow_part(1004, words(106, 5) + b"alice\x00\x00\x00" + words(106, 3) + b"bob\x00")]),
         counter_sample(10, 3, [SFLOW_INTERFACE])[:40]]), 6343)),
]


def halves(*values):
    return struct.pack("!%dH" % len(values), *values)


def flow_set(set_id, body, pad=0):
    body += bytes(pad)
    return halves(set_id, len(body) + 4) + body


def flow_template(template_id, fields):
    return halves(template_id, len(fields)) + b"".join(halves(*field) for field in fields)


def ipfix(sequence, sets):
    body = words(1797000000, sequence, 1) + b"".join(sets)
    return Raw(halves(10, len(body) + 4) + body)


NETFLOW_V5 = (halves(5, 2) + words(3600000, 1797000000, 500, 1000) + bytes([0, 1]) + halves(0x4000 | 100)
              # a TCP flow with SYN, FIN, PSH and ACK seen, between two autonomous systems
              + bytes([192, 9, 200, 25, 10, 1, 2, 3, 192, 9, 200, 254]) + halves(3, 5)
              + words(12, 1500, 3599000, 3600000) + halves(40000, 443) + bytes([0, 0x1B, 6, 0])
              + halves(65001, 65002) + bytes([24, 16]) + halves(0)
              # a single NTP datagram, expedited forwarding
              + bytes([10, 1, 2, 3, 192, 9, 200, 25, 0, 0, 0, 0]) + halves(5, 3)
              + words(1, 76, 3599500, 3599500) + halves(123, 123) + bytes([0, 0, 17, 0xB8])
              + halves(0, 0) + bytes([8, 24]) + halves(0))

FRAMES += [
    ("netflow-v5",
     "NetFlow version 5 export with deterministic 1-in-100 sampling: a TCP flow and a UDP flow.",
     to_collector(Raw(NETFLOW_V5), 2055)),
    ("netflow-v5-cut",
     "NetFlow version 5 export to port 9995 whose second record is cut after 20 bytes.",
     to_collector(Raw(NETFLOW_V5[:24 + 48 + 20]), 9995)),
    ("netflow-v9",
     "NetFlow version 9 export: a template flowset with an IPv4 and an IPv6 template, an "
     "options template flowset (system scope, sampling interval and algorithm; 2 bytes of "
     "padding), then a data flowset of template 256.",
     to_collector(Raw(halves(9, 4) + words(3600000, 1797000000, 42, 7)
                      + flow_set(0, flow_template(256, [(8, 4), (12, 4), (7, 2), (11, 2), (4, 1), (6, 1), (1, 4),
                                                        (2, 4), (22, 4), (21, 4)])
                                 + flow_template(257, [(27, 16), (28, 16), (1, 4)]))
                      + flow_set(1, halves(258, 4, 8) + halves(1, 4) + halves(34, 4, 35, 1), pad=2)
                      + flow_set(256, bytes([192, 9, 200, 25, 10, 1, 2, 3]) + halves(40000, 443) + bytes([6, 0x18])
                                 + words(1500, 12, 3599000, 3600000), pad=2)), 2055)),
    ("ipfix",
     "IPFIX message: a template set (addresses, protocol, octets, start and end in "
     "milliseconds), an options template set scoped by interface, then a data set.",
     to_collector(ipfix(99, [
         flow_set(2, flow_template(300, [(8, 4), (12, 4), (4, 1), (1, 8), (152, 8), (153, 8)])),
         flow_set(3, halves(301, 2, 1) + halves(10, 4, 41, 8)),
         flow_set(300, bytes([192, 9, 200, 25, 10, 1, 2, 3, 17])
                  + struct.pack("!QQQ", 4000, 1797000000000, 1797000001000))]), 4739)),
    ("ipfix-enterprise",
     "IPFIX template set whose first template has an enterprise's own field (enterprise 9), "
     "then a second template.",
     to_collector(ipfix(100, [
         flow_set(2, halves(400, 3) + halves(8, 4) + halves(0x8000 | 5, 2) + words(9) + halves(12, 4)
                  + flow_template(401, [(1, 4)]))]), 4739)),
]


# --- Packets inside packets: each inner IPv4 header places its own transport header and
# only ever shortens what is decodable ------------------------------------------------
LONG_SAMPLED = bytes(eth(dst=MAC_R) / IP(src="192.9.200.25", dst="10.1.2.3", id=0x4343)
                     / TCP(sport=40001, dport=80, seq=5000, flags="PA") / Raw(b"GET /" + b"x" * 150))

FRAMES += [
    ("ipv4-in-ipv6",
     "IPv4 in IPv6 (next header 4): the inner ICMP echo request stands behind the inner "
     "IPv4 header, not where the IPv6 header's length would put it.",
     ip6(nh=4) / IP(src="10.4.4.1", dst="10.4.4.2", id=0x0701) / ICMP(id=7, seq=1) / Raw(b"ping")),
    ("ipip-outer-options",
     "IPv4 in IPv4 behind an outer header with a Router Alert option: the inner UDP "
     "datagram stands behind the inner header, which has no options.",
     ip4(id=0x0702, options=[IPOption_Router_Alert()]) / IP(src="10.5.5.1", dst="10.5.5.2", id=0x0703)
     / UDP(sport=1040, dport=7) / Raw(b"echo")),
    ("ah-ipv4-tunnel",
     "AH in tunnel mode: an IPv4 packet behind AH, its TCP segment decoded.",
     ip4(id=0x0704) / AH(nh=4, payloadlen=4, spi=0x2004, seq=8, icv=ICV12)
     / IP(src="10.6.6.1", dst="10.6.6.2", id=0x0705) / TCP(sport=40003, dport=22, seq=1, flags="S")),
    ("sflow-ipv6-cut-sample",
     "sFlow to an IPv6 collector: a raw header record holding the first 64 bytes of a "
     "179-byte frame, then a switch record. The sampled packet's own lengths do not reach "
     "past the 64 bytes, and its TCP header stands at its place.",
     eth() / IPv6(src="2001:db8::1", dst="2001:db8::26") / UDP(sport=50000, dport=6343)
     / sflow("2001:db8::1", 21, 3604000, [
         flow_sample(8, 3, 512, 4096, 0, 3, 5, [raw_header(1, len(LONG_SAMPLED) + 4, 4, LONG_SAMPLED[:64]),
                                                SFLOW_SWITCH])])),
]


# --- DHCPv6 and RADIUS ---------------------------------------------------------------
from scapy.layers import dhcp6 as d6  # noqa: E402

V6_CLIENT = "fe80::a00:20ff:fe07:d63"
V6_SERVER = "fe80::200:cff:fe12:3456"
V6_ALL_SERVERS = "ff02::1:2"
CLIENT_LLT = d6.DUID_LLT(hwtype=1, timeval=0x30C2B6D0, lladdr=MAC_A)
SERVER_LL = d6.DUID_LL(hwtype=1, lladdr=MAC_R)


def v6(src, dst, sport, dport, hlim=1):
    return IPv6(src=src, dst=dst, hlim=hlim) / UDP(sport=sport, dport=dport)


FRAMES += [
    ("dhcpv6-solicit",
     "DHCPv6 solicit: client identifier (DUID-LLT), IA_NA asking for nothing in particular, "
     "option request for DNS servers, domain list and SOL_MAX_RT, elapsed time, rapid "
     "commit, a vendor class.",
     Ether(dst="33:33:00:01:00:02", src=MAC_A) / v6(V6_CLIENT, V6_ALL_SERVERS, 546, 547)
     / d6.DHCP6_Solicit(trid=0x3903F3)
     / d6.DHCP6OptClientId(duid=CLIENT_LLT)
     / d6.DHCP6OptIA_NA(iaid=0x0A00200D, T1=0, T2=0)
     / d6.DHCP6OptOptReq(reqopts=[23, 24, 82])
     / d6.DHCP6OptElapsedTime(elapsedtime=150)
     / d6.DHCP6OptRapidCommit()
     / d6.DHCP6OptVendorClass(enterprisenum=311, vcdata=[d6.VENDOR_CLASS_DATA(data=b"MSFT 5.0")])),
    ("dhcpv6-advertise",
     "DHCPv6 advertise: server identifier (DUID-LL), client identifier, IA_NA holding an "
     "address with its lifetimes, preference 255, two DNS servers, a domain search list.",
     Ether(dst=MAC_A, src=MAC_R) / v6(V6_SERVER, V6_CLIENT, 547, 546)
     / d6.DHCP6_Advertise(trid=0x3903F3)
     / d6.DHCP6OptServerId(duid=SERVER_LL)
     / d6.DHCP6OptClientId(duid=CLIENT_LLT)
     / d6.DHCP6OptIA_NA(iaid=0x0A00200D, T1=3600, T2=5400,
                        ianaopts=[d6.DHCP6OptIAAddress(addr="2001:db8:0:1::25", preflft=7200, validlft=10800)])
     / d6.DHCP6OptPref(prefval=255)
     / d6.DHCP6OptDNSServers(dnsservers=["2001:db8::53", "2001:db8::54"])
     / d6.DHCP6OptDNSDomains(dnsdomains=["example.org.", "lab.example.org."])),
    ("dhcpv6-reply-pd",
     "DHCPv6 reply delegating a prefix: server and client identifiers (the client's by "
     "enterprise number), IA_PD with a /56 prefix and a status Success with its message, "
     "reconfigure accept.",
     Ether(dst=MAC_A, src=MAC_R) / v6(V6_SERVER, V6_CLIENT, 547, 546)
     / d6.DHCP6_Reply(trid=0x0C0FFE)
     / d6.DHCP6OptServerId(duid=SERVER_LL)
     / d6.DHCP6OptClientId(duid=d6.DUID_EN(enterprisenum=2636, id=bytes.fromhex("0102030405060708")))
     / d6.DHCP6OptIA_PD(iaid=1, T1=1800, T2=2880,
                        iapdopt=[d6.DHCP6OptIAPrefix(preflft=3600, validlft=7200, plen=56,
                                                    prefix="2001:db8:4400::",
                                                    iaprefopts=[d6.DHCP6OptStatusCode(statuscode=0,
                                                                                      statusmsg="assigned")])])
     / d6.DHCP6OptReconfAccept()),
    ("dhcpv6-reply-noaddrs",
     "DHCPv6 reply refusing an address: a UUID client identifier and a top-level status "
     "NoAddrsAvail, then an interface-id, an option with no name.",
     Ether(dst=MAC_A, src=MAC_R) / v6(V6_SERVER, V6_CLIENT, 547, 546)
     / d6.DHCP6_Reply(trid=0x000102)
     / d6.DHCP6OptClientId(duid=d6.DUID_UUID(uuid="12345678-9abc-def0-1122-334455667788"))
     / d6.DHCP6OptStatusCode(statuscode=2, statusmsg="no addresses")
     / d6.DHCP6OptIfaceId(ifaceid=b"eth0")
     / d6.DHCP6OptUnknown(optcode=200, data=b"\x01\x02")),
    ("dhcpv6-relay-forward",
     "DHCPv6 relay-forward (hop count 0): link and peer address, an interface-id, vendor "
     "options, and the client's solicit decoded inside the relay message option.",
     Ether(dst=MAC_B, src=MAC_R) / v6("2001:db8:0:1::1", "2001:db8::547", 547, 547, hlim=64)
     / d6.DHCP6_RelayForward(hopcount=0, linkaddr="2001:db8:0:1::1", peeraddr=V6_CLIENT)
     / d6.DHCP6OptIfaceId(ifaceid=b"Gi0/1")
     / d6.DHCP6OptVendorSpecificInfo(enterprisenum=9, vso=[d6.VENDOR_SPECIFIC_OPTION(optcode=1, optdata=b"ab")])
     / d6.DHCP6OptRelayMsg(message=d6.DHCP6_Solicit(trid=0x3903F3) / d6.DHCP6OptClientId(duid=CLIENT_LLT)
                           / d6.DHCP6OptElapsedTime(elapsedtime=0))),
    ("dhcpv6-cut",
     "DHCPv6 request whose IA_NA says 40 bytes of value where 12 follow; a 3-byte elapsed "
     "time before it.",
     Ether(dst="33:33:00:01:00:02", src=MAC_A) / v6(V6_CLIENT, V6_ALL_SERVERS, 546, 547)
     / Raw(bytes.fromhex("03 3903f3 0008 0003 000000 0003 0028 0a00200d 00000e10 00001518"))),
]



def radius(code, ident, authenticator, *attributes):
    """A RADIUS packet from (type, value bytes) attributes."""
    body = b"".join(bytes([t, len(v) + 2]) + v for t, v in attributes)
    return Raw(struct.pack("!BBH", code, ident, 20 + len(body)) + authenticator + body)


def u32(value):
    return struct.pack("!I", value)


RADIUS_AUTH = bytes.fromhex("0f403f9473978057bd83d5cb98f4227a")
RADIUS_MA = bytes.fromhex("5c2b8fe1d0a3e4f5061728394a5b6c7d")
NAS_IP = "192.9.200.5"
AAA_IP = "192.9.200.10"


def to_aaa(dport, sport=50000, ident=0x0401):
    return eth(dst=MAC_B, src=MAC_R) / IP(src=NAS_IP, dst=AAA_IP, id=ident) / UDP(sport=sport, dport=dport)


def from_aaa(sport, dport=50000, ident=0x0402):
    return eth(dst=MAC_R, src=MAC_B) / IP(src=AAA_IP, dst=NAS_IP, id=ident) / UDP(sport=sport, dport=dport)


FRAMES += [
    ("radius-access-request",
     "RADIUS access-request of an 802.1X port: user name, hidden password, NAS address and "
     "port, service type Framed, framed protocol PPP, called and calling station, NAS "
     "identifier, port type Ethernet, message authenticator.",
     to_aaa(1812) / radius(1, 7, RADIUS_AUTH,
                           (1, b"alice"), (2, bytes.fromhex("a1b2c3d4e5f60718293a4b5c6d7e8f90")),
                           (4, bytes([192, 9, 200, 5])), (5, u32(3)), (6, u32(2)), (7, u32(1)),
                           (30, b"00-00-0C-12-34-56"), (31, b"08-00-20-07-0D-63"), (32, b"sw-lab-1"),
                           (61, u32(15)), (80, RADIUS_MA))),
    ("radius-access-challenge",
     "RADIUS access-challenge carrying an EAP request, a state and a message authenticator.",
     from_aaa(1812) / radius(11, 7, RADIUS_AUTH, (79, bytes.fromhex("010200060d20")),
                             (24, bytes.fromhex("4f2a6c11")), (80, RADIUS_MA))),
    ("radius-access-accept",
     "RADIUS access-accept: framed address, reply message, session timeout, a Microsoft "
     "vendor attribute (MPPE encryption policy) and a Cisco AV pair.",
     from_aaa(1812) / radius(2, 8, RADIUS_AUTH,
                             (8, bytes([192, 9, 201, 77])), (18, b"Welcome, alice"), (27, u32(3600)),
                             (26, u32(311) + bytes([7, 6]) + u32(1)),
                             (26, u32(9) + bytes([1, 19]) + b"vlan:tunnel-id=10"))),
    ("radius-accounting-stop",
     "RADIUS accounting-request Stop: session id and time, octet and packet counters, "
     "terminate cause, port type 802.11, event time.",
     to_aaa(1813, ident=0x0403) / radius(4, 9, RADIUS_AUTH,
                                         (40, u32(2)), (44, b"5A3F0001"), (1, b"alice"), (46, u32(1820)),
                                         (42, u32(1048576)), (43, u32(5242880)), (47, u32(1200)),
                                         (48, u32(4100)), (49, u32(1)), (61, u32(19)),
                                         (55, u32(0x6952B3A0)), (4, bytes([192, 9, 200, 5])))),
    ("radius-accounting-response",
     "RADIUS accounting-response on the old port 1646, no attributes.",
     from_aaa(1646, ident=0x0404) / radius(5, 9, RADIUS_AUTH)),
    ("radius-odd",
     "RADIUS access-reject whose NAS-Port is 3 bytes long, a vendor attribute whose inner "
     "length passes it, then an attribute running past the packet's length; 4 bytes of "
     "padding behind the packet.",
     from_aaa(1812, ident=0x0405) / Raw(bytes.fromhex("03 0a 0029") + RADIUS_AUTH
                                        + bytes.fromhex("05 05 000003  1a 0a 00000009 0120 6162  12 09 6e6f7065")
                                        + bytes(4))),
]


# --- Flow export: data records shown by a template of the same datagram ---------------
FRAMES += [
    ("netflow-v9-records",
     "NetFlow version 9: a template, a data flowset of it with two records and 3 bytes of "
     "padding, a data flowset of a template the datagram does not hold, then an options "
     "template and a data flowset of it (shown as bytes: scope fields are not kept).",
     to_collector(Raw(halves(9, 6) + words(3600000, 1797000000, 43, 7)
                      + flow_set(0, flow_template(260, [(8, 4), (12, 4), (4, 1), (1, 4)]))
                      + flow_set(260, bytes([10, 0, 0, 1, 10, 0, 0, 2, 17]) + words(300)
                                 + bytes([10, 0, 0, 3, 10, 0, 0, 4, 6]) + words(4500), pad=3)
                      + flow_set(999, words(1, 2))
                      + flow_set(1, halves(261, 4, 4) + halves(1, 4) + halves(34, 4))
                      + flow_set(261, words(5, 100))), 2055)),
    ("ipfix-variable",
     "IPFIX: a template with a variable-length interface name (one record with a one-byte "
     "length, one with the three-byte form), an options template scoped by interface and "
     "its record, then a data set whose second record is cut by the set's end.",
     to_collector(ipfix(101, [
         flow_set(2, flow_template(310, [(8, 4), (82, 0xFFFF), (2, 4)])),
         flow_set(310, socket.inet_aton("192.9.200.25") + bytes([4]) + b"eth0" + words(7)
                  + socket.inet_aton("192.9.200.26") + bytes([255]) + halves(8) + b"ge-0/0/1" + words(9)),
         flow_set(3, halves(311, 2, 1) + halves(10, 4, 34, 4)),
         flow_set(311, words(3, 1000)),
         flow_set(310, socket.inet_aton("10.9.9.9") + bytes([2]) + b"lo" + words(1)
                  + socket.inet_aton("10.9.9.10") + bytes([5]) + b"ab")]), 4739)),
    ("sflow-expanded",
     "sFlow datagram: an expanded counters sample with an Ethernet record, then an "
     "expanded flow sample (source index and interfaces past 24 bits) with a raw header "
     "record.",
     to_collector(sflow("192.9.200.1", 21, 3604000, [
         sflow_part(4, words(12, 0, 70000000, 1) + SFLOW_ETHERNET),
         sflow_part(3, words(11, 0, 70000000, 1024, 4096, 0, 0, 70000001, 0, 70000002, 1)
                    + raw_header(1, len(SAMPLED) + 4, 4, SAMPLED))]), 6343)),
    ("pim-bootstrap",
     "PIM bootstrap from BSR 192.9.201.9 (priority 64, hash mask 30): group 224.0.0.0/4 with "
     "two RPs, then group 239.0.0.0/8 whose RP count runs past the message.",
     Ether(dst=MAC_PIM, src=MAC_RP) / IP(src="192.9.201.9", dst="224.0.0.13", ttl=1, id=0x0918, proto=103)
     / Raw(pim_raw(4, bytes.fromhex("1a2b1e40") + enc_unicast("192.9.201.9")
                   + enc_group("224.0.0.0", 4) + bytes([2, 2, 0, 0])
                   + enc_unicast("192.9.201.9") + bytes.fromhex("00969600")
                   + enc_unicast("192.9.201.10") + bytes.fromhex("00960a00")
                   + enc_group("239.0.0.0", 8) + bytes([3, 3, 0, 0]) + enc_unicast("192.9.201.11")))),
    ("pim-crp-adv",
     "PIM candidate-RP advertisement of 192.9.201.10 (priority 10, holdtime 150) for two groups.",
     Ether(dst=MAC_R, src=MAC_RP) / IP(src="192.9.201.10", dst="192.9.201.9", id=0x0919, proto=103)
     / Raw(pim_raw(8, bytes([2, 10]) + (150).to_bytes(2, "big") + enc_unicast("192.9.201.10")
                   + enc_group("239.1.0.0", 16) + enc_group("239.2.0.0", 16)))),
    ("ospf3-external-reference",
     "OSPFv3 link state update: an AS-external LSA for a /48 with a route tag and no "
     "forwarding address, referring to a router LSA's link state ID 0.0.0.7.",
     Ether(dst="33:33:00:00:00:05", src=MAC_R) / ospf3_ip()
     / OSPFv3_Hdr(type=4, src="10.0.0.1", area="0.0.0.0")
     / OSPFv3_LSUpd(lsalist=[
         OSPFv3_AS_External_LSA(age=9, id="0.0.0.3", adrouter="10.0.0.9", seq=0x80000002, flags=0x01, metric=40,
                                prefix="2001:db8:40::/48", tag=0x0A0B0C0D, reflstype=0x2001, reflsid="0.0.0.7")])),
]


# IKEv2 and IKEv1 (ISAKMP) on UDP ports 500 and 4500, built from raw bytes so that every
# length and every code is the one the frame means to show.
IKE_I = bytes.fromhex("5a3c8e01f2b4d6a7")
IKE_R = bytes.fromhex("c4d2e9107b3a5f86")


def ike_header(np, version, exchange, flags, mid, body, rspi=IKE_R, length=None):
    length = 28 + len(body) if length is None else length
    return IKE_I + rspi + struct.pack("!BBBBII", np, version, exchange, flags, mid, length) + body


def ike_payload(np, body, flags=0):
    return struct.pack("!BBH", np, flags, 4 + len(body)) + body


def ike2_transform(last, kind, ident, attrs=b""):
    return struct.pack("!BBHBBH", last, 0, 8 + len(attrs), kind, 0, ident) + attrs


def ike2_proposal(last, number, protocol, spi, transforms):
    body = b"".join(transforms)
    return struct.pack("!BBHBBBB", last, 0, 8 + len(spi) + len(body), number, protocol, len(spi),
                       len(transforms)) + spi + body


def ike2_notify(np, kind, data=b"", protocol=0, spi=b""):
    return ike_payload(np, struct.pack("!BBH", protocol, len(spi), kind) + spi + data)


def ike_key_length(bits):
    return struct.pack("!HH", 0x800E, bits)


def ike_pattern(seed, count):
    return bytes((seed + 37 * i) & 0xFF for i in range(count))


def to_responder(sport=500, dport=500, ident=0x0B01):
    return ip4(id=ident) / UDP(sport=sport, dport=dport)


def to_initiator(sport=500, dport=500, ident=0x0B02):
    return (eth(dst=MAC_A, src=MAC_B) / IP(src="192.9.200.26", dst="192.9.200.25", id=ident)
            / UDP(sport=sport, dport=dport))


NAT_SRC = bytes.fromhex("3f1c5e9a0b7d24c6e8f1a2b3c4d5e6f708192a3b")
NAT_DST = bytes.fromhex("b7e2049d51c3a6f88e0d1c2b3a49586776a5b4c3")
NONCE_I = ike_pattern(0x11, 32)
NONCE_R = ike_pattern(0x5B, 32)

IKE2_SA_INIT_REQUEST = ike_header(33, 0x20, 34, 0x08, 0, b"".join([
    ike_payload(34, b"".join([
        ike2_proposal(2, 1, 1, b"", [ike2_transform(3, 1, 12, ike_key_length(256)), ike2_transform(3, 2, 5),
                                     ike2_transform(3, 3, 12), ike2_transform(0, 4, 14)]),
        ike2_proposal(0, 2, 1, b"", [ike2_transform(3, 1, 20, ike_key_length(256)), ike2_transform(3, 2, 6),
                                     ike2_transform(0, 4, 19)])])),
    ike_payload(40, struct.pack("!HH", 14, 0) + ike_pattern(0x21, 256)),
    ike_payload(41, NONCE_I),
    ike2_notify(41, 16388, NAT_SRC),
    ike2_notify(41, 16389, NAT_DST),
    ike2_notify(41, 16430),
    ike2_notify(0, 16431, bytes.fromhex("000200030004"))]))

IKE2_SA_INIT_RESPONSE = ike_header(33, 0x20, 34, 0x20, 0, b"".join([
    ike_payload(34, ike2_proposal(0, 2, 1, b"", [ike2_transform(3, 1, 20, ike_key_length(256)),
                                                 ike2_transform(3, 2, 6), ike2_transform(0, 4, 19)])),
    ike_payload(40, struct.pack("!HH", 19, 0) + ike_pattern(0x77, 64)),
    ike_payload(41, NONCE_R),
    ike2_notify(41, 16388, NAT_DST),
    ike2_notify(38, 16389, NAT_SRC),
    ike_payload(41, bytes([4]) + ike_pattern(0x3C, 20)),
    ike2_notify(43, 16430),
    ike_payload(0, bytes.fromhex("4048b7d56ebce88525e7de7f00d6c2d3"))]))

FRAMES += [
    ("ike2-sa-init-request",
     "IKEv2 IKE_SA_INIT request: an SA of two proposals (AES-CBC-256, SHA2-256, group 14; "
     "AES-GCM-256, SHA2-384, group 19), a 2048-bit KE, a nonce, the NAT detection notifies, "
     "fragmentation support and signature hash algorithms.",
     to_responder() / Raw(IKE2_SA_INIT_REQUEST)),
    ("ike2-sa-init-response",
     "IKEv2 IKE_SA_INIT response: the chosen proposal, an ECP-256 KE, a nonce, NAT detection "
     "notifies, a CERTREQ for X.509 signatures, fragmentation support and a vendor ID.",
     to_initiator() / Raw(IKE2_SA_INIT_RESPONSE)),
    ("ike2-auth",
     "IKEv2 IKE_AUTH request: one SK payload (IDi first inside) of 300 encrypted bytes.",
     to_responder(ident=0x0B03) / Raw(ike_header(46, 0x20, 35, 0x08, 1, ike_payload(35, ike_pattern(0x90, 300))))),
    ("ike2-informational-delete",
     "IKEv2 INFORMATIONAL request in the clear deleting two ESP SAs, then the IKE SA.",
     to_initiator(ident=0x0B04) / Raw(ike_header(42, 0x20, 37, 0x00, 7, b"".join([
         ike_payload(42, struct.pack("!BBH", 3, 4, 2) + bytes.fromhex("c1a2b3d4 0e0f1011")),
         ike_payload(0, struct.pack("!BBH", 1, 0, 0))])))),
    ("ike2-create-child-sa",
     "IKEv2 CREATE_CHILD_SA request in the clear: an ESP proposal with its SPI (AES-CBC-128, "
     "SHA1-96, no ESN), a nonce, REKEY_SA with the old SPI, USE_TRANSPORT_MODE, and traffic "
     "selectors: TCP port 443 of an IPv4 range, all of an IPv6 range.",
     to_responder(ident=0x0B05) / Raw(ike_header(33, 0x20, 36, 0x08, 2, b"".join([
         ike_payload(40, ike2_proposal(0, 1, 3, bytes.fromhex("8d3e21f0"),
                                       [ike2_transform(3, 1, 12, ike_key_length(128)), ike2_transform(3, 3, 2),
                                        ike2_transform(0, 5, 0)])),
         ike_payload(41, NONCE_I[:16]),
         ike2_notify(41, 16393, protocol=3, spi=bytes.fromhex("7c0a5e12")),
         ike2_notify(44, 16391),
         ike_payload(45, struct.pack("!BBH", 1, 0, 0) + struct.pack("!BBHHH", 7, 6, 16, 443, 443)
                     + bytes([10, 1, 0, 0, 10, 1, 0, 255])),
         ike_payload(0, struct.pack("!BBH", 1, 0, 0) + struct.pack("!BBHHH", 8, 0, 40, 0, 65535)
                     + socket.inet_pton(socket.AF_INET6, "2001:db8:1::")
                     + socket.inet_pton(socket.AF_INET6, "2001:db8:1::ffff"))])))),
    ("ike2-nat-t-auth",
     "IKEv2 IKE_AUTH request on UDP port 4500 behind the non-ESP marker, in the clear: IDi "
     "(FQDN), IDr (IPv4), AUTH by shared key, a CP request for an address and DNS server, "
     "and an EAP message.",
     to_responder(sport=4500, dport=4500, ident=0x0B06) / Raw(bytes(4) + ike_header(35, 0x20, 35, 0x08, 1, b"".join([
         ike_payload(36, bytes([2, 0, 0, 0]) + b"vpn.example.org"),
         ike_payload(39, bytes([1, 0, 0, 0]) + bytes([192, 9, 200, 26])),
         ike_payload(47, bytes([2, 0, 0, 0]) + ike_pattern(0xA5, 32)),
         ike_payload(48, bytes([1, 0, 0, 0]) + struct.pack("!HH", 1, 0) + struct.pack("!HH", 3, 0)
                     + struct.pack("!HH", 8, 0)),
         ike_payload(0, bytes.fromhex("0201000a01616c696365"))])))),
    ("ike2-fragment",
     "IKEv2 IKE_AUTH fragment 1 of 3 (SKF) on UDP port 4500.",
     to_responder(sport=4500, dport=4500, ident=0x0B07) / Raw(bytes(4) + ike_header(53, 0x20, 35, 0x08, 1,
         ike_payload(35, struct.pack("!HH", 1, 3) + ike_pattern(0x42, 40))))),
    ("ike2-cut",
     "IKEv2 IKE_SA_INIT whose length says 200 bytes but the datagram holds 64: its SA's "
     "proposal runs past the SA, and a KE payload passes the datagram.",
     to_responder(ident=0x0B08) / Raw(ike_header(33, 0x20, 34, 0x08, 0, b"".join([
         struct.pack("!BBH", 34, 0, 16) + struct.pack("!BBHBBBB", 0, 0, 40, 1, 1, 0, 1) + ike2_transform(0, 1, 12)[:4],
         struct.pack("!BBH", 40, 0, 136) + struct.pack("!HH", 14, 0) + ike_pattern(1, 12)]), length=200))),
]


def ike1_attribute(kind, value):
    if value < 0x10000:
        return struct.pack("!HH", 0x8000 | kind, value)
    return struct.pack("!HHI", kind, 4, value)


def ike1_transform(np, number, attributes):
    body = struct.pack("!BBH", number, 1, 0) + b"".join(ike1_attribute(k, v) for k, v in attributes)
    return ike_payload(np, body)


VID_NAT_T = bytes.fromhex("4a131c81070358455c5728f20e95452f")
VID_DPD = bytes.fromhex("afcad71368a1f1c96b8696fc77570100")
VID_XAUTH = bytes.fromhex("09002689dfd6b712")

IKE1_MAIN_SA = ike_payload(13, struct.pack("!II", 1, 1) + ike_payload(0, struct.pack("!BBBB", 1, 1, 0, 2) + b"".join([
    ike1_transform(3, 1, [(1, 7), (14, 256), (2, 4), (3, 1), (4, 14), (11, 1), (12, 28800)]),
    ike1_transform(0, 2, [(1, 5), (2, 2), (3, 3), (4, 2), (11, 1), (12, 86400)])])))

IKE1_AGGRESSIVE_SA = ike_payload(4, struct.pack("!II", 1, 1) + ike_payload(0, struct.pack("!BBBB", 1, 1, 0, 1)
    + ike1_transform(0, 1, [(1, 7), (14, 128), (2, 2), (3, 65001), (4, 2), (11, 2), (12, 4608000)])))

FRAMES += [
    ("ike1-main-mode",
     "IKEv1 Main Mode first message: an SA of the IPsec DOI with one ISAKMP proposal of two "
     "transforms (AES-256, SHA2-256, pre-shared key, group 14, 8 hours; 3DES, SHA, RSA "
     "signatures, group 2, a day as a 4-byte TLV), then the NAT-T and DPD vendor IDs.",
     to_responder(ident=0x0B11) / Raw(ike_header(1, 0x10, 2, 0x00, 0, IKE1_MAIN_SA
                                                 + ike_payload(13, VID_NAT_T) + ike_payload(0, VID_DPD),
                                                 rspi=bytes(8)))),
    ("ike1-aggressive",
     "IKEv1 Aggressive Mode first message: an SA (AES-128, SHA, XAUTH with pre-shared key, "
     "group 2, a lifetime in kilobytes), a 1024-bit KE, a nonce, an ID (user FQDN, UDP port "
     "500) and three vendor IDs.",
     to_responder(ident=0x0B12) / Raw(ike_header(1, 0x10, 4, 0x00, 0, b"".join([
         IKE1_AGGRESSIVE_SA,
         ike_payload(10, ike_pattern(0x29, 128)),
         ike_payload(5, ike_pattern(0x63, 20)),
         ike_payload(13, struct.pack("!BBH", 3, 17, 500) + b"alice@example.org"),
         ike_payload(13, VID_XAUTH), ike_payload(13, VID_DPD), ike_payload(0, VID_NAT_T)]), rspi=bytes(8)))),
    ("ike1-main-mode-nat-d",
     "IKEv1 Main Mode third message on port 4500 behind the marker: KE, nonce and the two "
     "NAT-D hashes.",
     to_responder(sport=4500, dport=4500, ident=0x0B13) / Raw(bytes(4) + ike_header(4, 0x10, 2, 0x00, 0, b"".join([
         ike_payload(10, ike_pattern(0x31, 128)), ike_payload(20, ike_pattern(0x0D, 16)),
         ike_payload(20, NAT_SRC), ike_payload(0, NAT_DST)])))),
    ("ike1-quick-mode",
     "IKEv1 Quick Mode message with the encryption flag: all behind the header is ciphertext.",
     to_responder(ident=0x0B14) / Raw(ike_header(8, 0x10, 32, 0x01, 0x9C3E01A7, ike_pattern(0xD1, 60)))),
    ("ike1-informational",
     "IKEv1 Informational in the clear: a hash, a DPD R-U-THERE notification with the cookies "
     "as SPI and a sequence number, and a delete of two ESP SAs.",
     to_initiator(ident=0x0B15) / Raw(ike_header(8, 0x10, 5, 0x00, 0x11223344, b"".join([
         ike_payload(11, ike_pattern(0x44, 20)),
         ike_payload(12, struct.pack("!IBBH", 1, 1, 16, 36136) + IKE_I + IKE_R + struct.pack("!I", 4711)),
         ike_payload(0, struct.pack("!IBBH", 1, 3, 4, 2) + bytes.fromhex("c1a2b3d40e0f1011"))])))),
]


# --- IS-IS behind LLC SAPs 0xFE: hellos, LSPs and sequence number PDUs ---------------
from scapy.contrib.isis import (ISIS_AreaEntry, ISIS_AreaTlv, ISIS_AuthenticationTlv,  # noqa: E402
                                ISIS_CommonHdr, ISIS_DynamicHostnameTlv, ISIS_ExtendedIpPrefix,
                                ISIS_ExtendedIpReachabilityTlv, ISIS_ExtendedIsNeighbourEntry,
                                ISIS_ExtendedIsReachabilityTlv, ISIS_GenericSubTlv, ISIS_GenericTlv,
                                ISIS_InternalIpReachabilityTlv, ISIS_IPv4InterfaceAddressSubTlv,
                                ISIS_IpInterfaceAddressTlv, ISIS_IpReachabilityEntry,
                                ISIS_Ipv6InterfaceAddressTlv, ISIS_Ipv6Prefix, ISIS_Ipv6ReachabilityTlv,
                                ISIS_IsNeighbourTlv, ISIS_IsReachabilityEntry, ISIS_IsReachabilityTlv,
                                ISIS_L1_CSNP, ISIS_L1_LAN_Hello, ISIS_L1_LSP, ISIS_L2_LAN_Hello,
                                ISIS_L2_LSP, ISIS_L2_PSNP, ISIS_LspEntry, ISIS_LspEntryTlv,
                                ISIS_P2P_Hello, ISIS_P2PAdjacencyStateTlv, ISIS_PaddingTlv,
                                ISIS_ProtocolsSupportedTlv, ISIS_TERouterIDTlv)

ALL_L1_IS = "01:80:c2:00:00:14"
ALL_L2_IS = "01:80:c2:00:00:15"
ALL_IS = "09:00:2b:00:00:05"


def osi_frame(pdu, dst, src=MAC_R, pad_to=60):
    # As for a BPDU, the 802.3 length never counts the padding.
    frame = Dot3(dst=dst, src=src) / LLC(dsap=0xFE, ssap=0xFE, ctrl=3) / pdu
    short = pad_to - len(frame)
    return frame / Padding(bytes(short)) if short > 0 else frame


def isis_restart(flags, time=None, neighbour=None):
    value = bytes([flags])
    if time is not None:
        value += struct.pack("!H", time)
    if neighbour is not None:
        value += bytes.fromhex(neighbour)
    return ISIS_GenericTlv(type=211, val=value)


def isis_topologies(*words):
    return ISIS_GenericTlv(type=229, val=b"".join(struct.pack("!H", w) for w in words))


def isis_hmac_md5(digest):
    return ISIS_GenericTlv(type=10, val=b"\x36" + bytes.fromhex(digest))


def isis_ext_ip(prefix, metric, updown=0, subtlvs=None):
    return ISIS_ExtendedIpPrefix(metric=metric, updown=updown, subtlvindicator=1 if subtlvs else 0,
                                 pfx=prefix, subtlvs=subtlvs or [])


def isis_ipv6(prefix, metric, external=0):
    return ISIS_Ipv6Prefix(metric=metric, external=external, pfx=prefix)


# An LSP whose PDU length (110) ends 3 bytes before its last TLV does.
ISIS_ODD_LSP = ISIS_CommonHdr() / ISIS_L2_LSP(
    lifetime=1200, lspid="1921.6800.9004.00-00", seqnum=7, typeblock="L1+L2", pdulength=110,
    tlvs=[ISIS_GenericTlv(type=22, val=bytes.fromhex("19216800900300 00000a 08 0904 4cbebc20 0305")),
          ISIS_GenericTlv(type=135, val=bytes.fromhex("0000000a 28 0a000000 00")),
          ISIS_GenericTlv(type=236, val=bytes.fromhex("0000000a 20 40 20010db800000001 0a 0104")),
          ISIS_GenericTlv(type=242, val=bytes.fromhex("c009c804 00")),
          ISIS_DynamicHostnameTlv(hostname=b"edge-router-4.example.net")])

FRAMES += [
    ("isis-l1-lan-hello",
     "IS-IS level 1 LAN hello: protocols, area, interface addresses, one neighbor, a "
     "clear text password and padding.",
     osi_frame(ISIS_CommonHdr() / ISIS_L1_LAN_Hello(
         circuittype="L1", sourceid="1921.6800.9001", holdingtime=9, priority=64,
         lanid="1921.6800.9001.01",
         tlvs=[ISIS_ProtocolsSupportedTlv(nlpids=["IPv4", "IPv6"]),
               ISIS_AreaTlv(areas=[ISIS_AreaEntry(areaid="49.0001")]),
               ISIS_IpInterfaceAddressTlv(addresses=["192.9.200.1"]),
               ISIS_Ipv6InterfaceAddressTlv(addresses=["fe80::200:cff:fe12:3456"]),
               ISIS_IsNeighbourTlv(neighbours=[MAC_A]),
               ISIS_AuthenticationTlv(authtype=1, password=b"isis-l1"),
               ISIS_PaddingTlv(padding=bytes(24))]), ALL_L1_IS)),
    ("isis-l2-lan-hello",
     "IS-IS level 2 LAN hello of a level 1 and 2 router: two areas, topologies 0 and 2 "
     "(overloaded), restart, two neighbors and an HMAC-MD5 digest.",
     osi_frame(ISIS_CommonHdr() / ISIS_L2_LAN_Hello(
         circuittype="L1+L2", sourceid="1921.6800.9002", holdingtime=30, priority=100,
         lanid="1921.6800.9001.01",
         tlvs=[ISIS_AreaTlv(areas=[ISIS_AreaEntry(areaid="49.0001"), ISIS_AreaEntry(areaid="49.0002.0003")]),
               ISIS_ProtocolsSupportedTlv(nlpids=["IPv4"]),
               isis_topologies(0x0000, 0x8002),
               isis_restart(0x00, 0),
               ISIS_IsNeighbourTlv(neighbours=[MAC_A, MAC_B]),
               isis_hmac_md5("0123456789abcdef0123456789abcdef")]), ALL_L2_IS)),
    ("isis-p2p-hello",
     "IS-IS point-to-point hello: three-way adjacency Up with both extended circuit IDs, "
     "restart request and acknowledgement naming the neighbor, protocols, area, address.",
     osi_frame(ISIS_CommonHdr() / ISIS_P2P_Hello(
         circuittype="L2", sourceid="1921.6800.9003", holdingtime=27, localcircuitid=1,
         tlvs=[ISIS_P2PAdjacencyStateTlv(len=15, state=0, extlocalcircuitid=0x00000041,
                                         neighboursystemid="1921.6800.9004",
                                         neighbourextlocalcircuitid=0x00000045),
               isis_restart(0x03, 30, "192168009004"),
               ISIS_ProtocolsSupportedTlv(nlpids=["IPv4", "IPv6"]),
               ISIS_AreaTlv(areas=[ISIS_AreaEntry(areaid="49.0001")]),
               ISIS_IpInterfaceAddressTlv(addresses=["10.0.12.1"])]), ALL_IS)),
    ("isis-l1-lsp",
     "IS-IS level 1 LSP: area, protocols, host name, interface address, TE router IDs, "
     "LSP buffer size, "
     "narrow IS and IP reachability (internal and external), wide IS reachability with "
     "address and adjacency SID sub-TLVs, wide IPv4 prefixes of lengths 24, 32 (tagged, "
     "with a prefix SID), 0 (down) and 13, "
     "IPv6 prefixes of lengths 48, 128 and 64 (external).",
     osi_frame(ISIS_CommonHdr() / ISIS_L1_LSP(
         lifetime=1194, lspid="1921.6800.9001.00-00", seqnum=0x2A, typeblock="L1",
         tlvs=[ISIS_AreaTlv(areas=[ISIS_AreaEntry(areaid="49.0001")]),
               ISIS_ProtocolsSupportedTlv(nlpids=["IPv4", "IPv6"]),
               ISIS_DynamicHostnameTlv(hostname=b"core-r1"),
               ISIS_IpInterfaceAddressTlv(addresses=["192.9.200.1"]),
               ISIS_TERouterIDTlv(routerid="192.9.200.1"),
               ISIS_GenericTlv(type=140, val=bytes.fromhex("20010db8000000000000000000000001")),
               ISIS_GenericTlv(type=14, val=struct.pack("!H", 1492)),
               ISIS_IsReachabilityTlv(neighbours=[
                   ISIS_IsReachabilityEntry(defmetric=10, neighbourid="1921.6800.9001.01"),
                   ISIS_IsReachabilityEntry(defmetric=0x4A, delmetric=0x05, neighbourid="1921.6800.9003.00")]),
               ISIS_InternalIpReachabilityTlv(entries=[
                   ISIS_IpReachabilityEntry(defmetric=10, ipaddress="192.9.200.0", subnetmask="255.255.255.0")]),
               ISIS_GenericTlv(type=130, val=bytes(ISIS_IpReachabilityEntry(
                   defmetric=0x54, ipaddress="172.16.0.0", subnetmask="255.240.0.0"))),
               ISIS_ExtendedIsReachabilityTlv(neighbours=[ISIS_ExtendedIsNeighbourEntry(
                   neighbourid="1921.6800.9001.01", metric=10,
                   subtlvs=[ISIS_IPv4InterfaceAddressSubTlv(address="192.9.200.1"),
                            ISIS_GenericSubTlv(type=8, val=bytes([192, 9, 200, 2])),
                            ISIS_GenericSubTlv(type=31, val=bytes.fromhex("30 00 005dc1"))])]),
               ISIS_ExtendedIpReachabilityTlv(pfxs=[
                   isis_ext_ip("192.9.200.0/24", 10),
                   isis_ext_ip("192.9.200.1/32", 0, subtlvs=[ISIS_GenericSubTlv(type=1, val=struct.pack("!I", 100)),
                                                             ISIS_GenericSubTlv(type=3, val=bytes.fromhex("40 00 00000001"))]),
                   isis_ext_ip("0.0.0.0/0", 1, updown=1),
                   isis_ext_ip("172.16.0.0/13", 20)]),
               ISIS_Ipv6ReachabilityTlv(pfxs=[isis_ipv6("2001:db8:1::/48", 10),
                                              isis_ipv6("2001:db8::25/128", 0),
                                              isis_ipv6("2001:db8:0:12::/64", 10, external=1)])]), ALL_L1_IS)),
    ("isis-l2-lsp",
     "IS-IS level 2 LSP of a pseudonode, attached and overloaded: an HMAC-MD5 digest, "
     "topologies 0 and 2 (attached), router capability with segment routing sub-TLVs, "
     "topology 2's neighbor (a LAN adjacency SID) and prefixes, wide IS reachability to "
     "two routers.",
     osi_frame(ISIS_CommonHdr() / ISIS_L2_LSP(
         lifetime=65535, lspid="1921.6800.9002.01-00", seqnum=0x80000001, typeblock=0x0F,
         tlvs=[isis_hmac_md5("00112233445566778899aabbccddeeff"),
               isis_topologies(0x0000, 0x4002),
               # segment routing capabilities (a range of 8000 labels from 16000), algorithms 0 and 1
               ISIS_GenericTlv(type=242, val=bytes.fromhex("c009c802 00 02 09 c0 001f40 01 03 003e80 13 02 00 01")),
               # the IPv6 topology's neighbor, IPv4 prefix and IPv6 prefix
               ISIS_GenericTlv(type=222, val=bytes.fromhex("0002 19216800900100 00000a 0d 200b 30 00 192168009001 005dc2")),
               ISIS_GenericTlv(type=235, val=bytes.fromhex("0002 0000000a 18 c009c9")),
               ISIS_GenericTlv(type=237, val=bytes.fromhex("0002 0000000a 00 40 20010db800000034")),
               ISIS_ExtendedIsReachabilityTlv(neighbours=[
                   ISIS_ExtendedIsNeighbourEntry(neighbourid="1921.6800.9002.00", metric=0),
                   ISIS_ExtendedIsNeighbourEntry(neighbourid="1921.6800.9001.00", metric=0)])]), ALL_L2_IS)),
    ("isis-l1-csnp",
     "IS-IS level 1 complete sequence numbers PDU over the whole range: three LSP entries.",
     osi_frame(ISIS_CommonHdr() / ISIS_L1_CSNP(
         sourceid="1921.6800.9001.00",
         tlvs=[ISIS_LspEntryTlv(entries=[
             ISIS_LspEntry(lifetime=1194, lspid="1921.6800.9001.00-00", seqnum=0x2A, checksum=0x1B2C),
             ISIS_LspEntry(lifetime=1023, lspid="1921.6800.9001.01-00", seqnum=0x11, checksum=0x9ABC),
             ISIS_LspEntry(lifetime=0, lspid="1921.6800.9003.00-01", seqnum=0x3, checksum=0x0000)])]), ALL_L1_IS)),
    ("isis-l2-psnp",
     "IS-IS level 2 partial sequence numbers PDU asking for one LSP, with a clear text password.",
     osi_frame(ISIS_CommonHdr() / ISIS_L2_PSNP(
         sourceid="1921.6800.9003.00",
         tlvs=[ISIS_AuthenticationTlv(authtype=1, password=b"pw"),
               ISIS_LspEntryTlv(entries=[
                   ISIS_LspEntry(lifetime=0, lspid="1921.6800.9002.01-00", seqnum=0, checksum=0)])]), ALL_L2_IS)),
    ("isis-odd",
     "IS-IS level 2 LSP whose PDU length ends inside its last TLV: a neighbor whose second "
     "sub-TLV passes its sub-TLVs, a 40-bit IPv4 prefix, an IPv6 prefix whose sub-TLVs "
     "pass the TLV, a router capability, then the host name cut by the PDU length.",
     osi_frame(ISIS_ODD_LSP, ALL_L2_IS)),
    ("isis-cut",
     "IS-IS point-to-point hello, three-way state Initializing with the local circuit ID "
     "alone, captured short right behind the head of the interface address TLV.",
     Ether(bytes(osi_frame(ISIS_CommonHdr() / ISIS_P2P_Hello(
         circuittype="L1", sourceid="1921.6800.9004", holdingtime=30, localcircuitid=3,
         tlvs=[ISIS_P2PAdjacencyStateTlv(len=5, state=1, extlocalcircuitid=0x00000045),
               ISIS_AreaTlv(areas=[ISIS_AreaEntry(areaid="49.0001")]),
               ISIS_IpInterfaceAddressTlv(addresses=["10.0.12.2"])]), ALL_IS))[:52])),
    ("osi-es-hello",
     "ES-IS end system hello behind the same SAPs: not IS-IS, so shown as data.",
     osi_frame(Raw(bytes.fromhex("82 15 01 00 02 002d 0000 01 0a 49000180000c12345600")), ALL_IS)),
]


# --- SCTP ------------------------------------------------------------------------------
from scapy.layers.sctp import (SCTP, SCTPChunkAbort, SCTPChunkCookieAck, SCTPChunkCookieEcho,  # noqa: E402
                               SCTPChunkData, SCTPChunkHeartbeatReq, SCTPChunkInit, SCTPChunkInitAck,
                               SCTPChunkParamCookiePreservative, SCTPChunkParamECNCapable,
                               SCTPChunkParamFwdTSN, SCTPChunkParamHeartbeatInfo, SCTPChunkParamHostname,
                               SCTPChunkParamIPv4Addr, SCTPChunkParamIPv6Addr, SCTPChunkParamStateCookie,
                               SCTPChunkParamSupportedAddrTypes, SCTPChunkParamSupportedExtensions,
                               SCTPChunkSACK, SCTPChunkShutdown, SCTPChunkShutdownAck,
                               SCTPChunkShutdownComplete)

SIG_CLIENT = "192.9.200.25"
SIG_SERVER = "192.9.200.26"
CLIENT_TAG = 0x5A3F1C2B
SERVER_TAG = 0x11D2E3F4
# A cookie longer than one 255-byte line of bytes, as a server's signed state is.
STATE_COOKIE = bytes((7 * i + 0x40) & 0xFF for i in range(260))
M3UA_ASPUP = bytes.fromhex("0100030100000008")
M3UA_ASPUP_ACK = bytes.fromhex("0100030400000008")


def to_sg(ident, tag=SERVER_TAG):
    return eth() / IP(src=SIG_CLIENT, dst=SIG_SERVER, id=ident) / SCTP(sport=40000, dport=2905, tag=tag)


def from_sg(ident, tag=CLIENT_TAG):
    return eth(dst=MAC_A, src=MAC_B) / IP(src=SIG_SERVER, dst=SIG_CLIENT, id=ident) / SCTP(sport=2905, dport=40000, tag=tag)


def sctp_chunk(kind, flags, value, counted_padding=False):
    """A chunk from its type, flags and value; the padding is counted in its length only
    when asked."""
    padding = bytes(-len(value) % 4)
    length = 4 + len(value) + (len(padding) if counted_padding else 0)
    return struct.pack("!BBH", kind, flags, length) + value + padding


def sctp_cause(code, info):
    return struct.pack("!HH", code, 4 + len(info)) + info


FRAMES += [
    ("sctp-init",
     "SCTP INIT to M3UA's port: two IPv4 addresses, supported address types, ECN capable, "
     "forward TSN supported, supported extensions, a cookie preservative and a host name "
     "whose padding the chunk length counts.",
     to_sg(0x0A01, tag=0)
     / SCTPChunkInit(init_tag=CLIENT_TAG, a_rwnd=106496, n_out_streams=10, n_in_streams=65535,
                     init_tsn=0x1C9E2A10,
                     params=[SCTPChunkParamIPv4Addr(addr=SIG_CLIENT), SCTPChunkParamIPv4Addr(addr="10.1.1.25"),
                             SCTPChunkParamSupportedAddrTypes(addr_type_list=["IPv4", "IPv6"]),
                             SCTPChunkParamECNCapable(), SCTPChunkParamFwdTSN(),
                             SCTPChunkParamSupportedExtensions(supported_extensions=[192, 193, 128]),
                             SCTPChunkParamCookiePreservative(sug_cookie_inc=30000),
                             SCTPChunkParamHostname(hostname=b"orion")])),
    ("sctp-init-ack",
     "SCTP INIT ACK: a 260-byte state cookie, an IPv6 address, ECN capable and an "
     "adaptation layer indication.",
     from_sg(0x0A02)
     / SCTPChunkInitAck(init_tag=SERVER_TAG, a_rwnd=65536, n_out_streams=10, n_in_streams=10,
                        init_tsn=0x00F0A001,
                        params=[SCTPChunkParamStateCookie(cookie=STATE_COOKIE),
                                SCTPChunkParamIPv6Addr(addr="2001:db8::26"), SCTPChunkParamECNCapable(),
                                Raw(bytes.fromhex("c006 0008 00000001"))])),
    ("sctp-cookie-echo-data",
     "SCTP COOKIE ECHO bundled with a DATA chunk (first and last segment, PPID M3UA) "
     "carrying an ASP Up.",
     to_sg(0x0A03)
     / SCTPChunkCookieEcho(cookie=STATE_COOKIE)
     / SCTPChunkData(tsn=0x1C9E2A10, stream_id=0, stream_seq=0, proto_id=3, beginning=1, ending=1,
                     data=M3UA_ASPUP)),
    ("sctp-sack-data",
     "SCTP COOKIE ACK, a SACK with two gap blocks and a duplicate TSN, an ECNE, and an "
     "unordered DATA chunk asking for an immediate SACK, its 9 bytes padded.",
     from_sg(0x0A04)
     / SCTPChunkCookieAck()
     / SCTPChunkSACK(cumul_tsn_ack=0x1C9E2A10, a_rwnd=65000, n_gap_ack=2, n_dup_tsn=1,
                     gap_ack_list=["2:3", "6:6"], dup_tsn_list=[0x1C9E2A0F])
     / Raw(sctp_chunk(12, 0, struct.pack("!I", 0x1C9E2A12)))
     / SCTPChunkData(tsn=0x00F0A001, stream_id=0, stream_seq=0, proto_id=3, unordered=1, delay_sack=1,
                     beginning=1, ending=1, data=M3UA_ASPUP_ACK + b"!")),
    ("sctp-heartbeat",
     "SCTP HEARTBEAT with a 10-byte heartbeat info parameter.",
     to_sg(0x0A05)
     / SCTPChunkHeartbeatReq(params=[SCTPChunkParamHeartbeatInfo(data=bytes.fromhex("0102030405060708090a"))])),
    ("sctp-abort",
     "SCTP ABORT with the T bit: a user initiated abort cause whose text leaves 3 bytes of "
     "padding the chunk length does not count.",
     from_sg(0x0A06, tag=SERVER_TAG)
     / Raw(sctp_chunk(6, 0x01, sctp_cause(12, b"shutting down")))),
    ("sctp-shutdown",
     "SCTP SHUTDOWN with its cumulative TSN ack.",
     to_sg(0x0A07) / SCTPChunkShutdown(cumul_tsn_ack=0x00F0A001)),
    ("sctp-shutdown-ack",
     "SCTP SHUTDOWN ACK.",
     from_sg(0x0A08) / SCTPChunkShutdownAck()),
    ("sctp-shutdown-complete",
     "SCTP SHUTDOWN COMPLETE with the T bit (the tag is the receiver's own, reflected).",
     to_sg(0x0A09, tag=CLIENT_TAG) / SCTPChunkShutdownComplete(TCB=1)),
    ("sctp-ipv6",
     "SCTP over IPv6: FORWARD TSN with one stream, a SACK without gap blocks, an ERROR "
     "whose cause reports an unrecognized chunk, and a chunk of a type with no form here.",
     eth() / IPv6(src="2001:db8::25", dst="2001:db8::26")
     / SCTP(sport=5000, dport=5001, tag=0x01020304)
     / Raw(sctp_chunk(192, 0, struct.pack("!IHH", 1000, 1, 7))
           + sctp_chunk(3, 0, struct.pack("!IIHH", 999, 4096, 0, 0))
           + sctp_chunk(9, 0, sctp_cause(6, sctp_chunk(0xAB, 0, b"\xaa\xbb\xcc")))
           + sctp_chunk(0xAB, 0, b"\xaa\xbb\xcc"))),
    ("sctp-cut",
     "SCTP INIT ACK captured short inside its state cookie, behind an ERROR chunk whose "
     "second cause runs past the chunk.",
     Ether(bytes(from_sg(0x0A0A)
                 / Raw(sctp_chunk(9, 0, sctp_cause(1, b"\x00\x07\x00\x00") + struct.pack("!HH", 3, 40)))
                 / SCTPChunkInitAck(init_tag=SERVER_TAG, a_rwnd=65536, n_out_streams=10, n_in_streams=10,
                                    init_tsn=0x00F0A001,
                                    params=[SCTPChunkParamStateCookie(cookie=STATE_COOKIE)]))[:14 + 20 + 12 + 16 + 20 + 40])),
]


# --- DCCP ------------------------------------------------------------------------------
def dccp(src, dst, sport, dport, kind, seq, body=b"", options=b"", data=b"", extended=True, ccval=0):
    """A DCCP packet over IPv4 or IPv6 with its checksum over the whole packet: the
    generic header with a 48-bit (extended) or 24-bit sequence number, the type's fields,
    options padded to 4 bytes by the caller, then application data."""
    if extended:
        sequence = bytes([kind << 1 | 1, 0]) + seq.to_bytes(6, "big")
    else:
        sequence = bytes([kind << 1]) + seq.to_bytes(3, "big")
    offset = 8 + len(sequence) + len(body) + len(options)
    assert offset % 4 == 0
    packet = struct.pack("!HHBBH", sport, dport, offset // 4, ccval << 4, 0) + sequence + body + options + data
    if ":" in src:
        outer = IPv6(src=src, dst=dst, nh=33)
        check = in6_chksum(33, outer, packet)
    else:
        outer = IP(src=src, dst=dst, proto=33, id=0x0B00 + kind)
        check = inet_checksum(inet_aton(src) + inet_aton(dst) + struct.pack("!BBH", 0, 33, len(packet)) + packet)
    return outer / Raw(packet[:6] + struct.pack("!H", check) + packet[8:])


def dccp_ack(number):
    return bytes(2) + number.to_bytes(6, "big")


DCCP_CLIENT_ISS = 0x1A2B3C4D5E6F
DCCP_SERVER_ISS = 0x00000A0B0C0D
RTP_SERVICE = 0x52545041   # "RTPA"

FRAMES += [
    ("dccp-request",
     "DCCP Request (48-bit sequence number above 32 bits) for service code RTPA, asking "
     "for CCID 2 by a Change R option, padded.",
     eth() / dccp("192.9.200.25", "192.9.200.26", 40100, 5004, 0, DCCP_CLIENT_ISS,
                  body=struct.pack("!I", RTP_SERVICE), options=bytes([34, 4, 1, 2]))),
    ("dccp-response",
     "DCCP Response acknowledging the request, the service code again, a mandatory "
     "Confirm L of CCID 2 and a Timestamp, padded.",
     eth(dst=MAC_A, src=MAC_B)
     / dccp("192.9.200.26", "192.9.200.25", 5004, 40100, 1, DCCP_SERVER_ISS,
            body=dccp_ack(DCCP_CLIENT_ISS) + struct.pack("!I", RTP_SERVICE),
            options=bytes([1, 35, 4, 1, 2, 41, 6, 0, 0, 0x12, 0x34, 0]))),
    ("dccp-dataack-options",
     "DCCP DataAck with CCVal 5: Slow Receiver, Timestamp, Ack Vector, Elapsed Time and "
     "padding, then 19 bytes of application data.",
     eth() / dccp("192.9.200.25", "192.9.200.26", 40100, 5004, 4, DCCP_CLIENT_ISS + 1,
                  body=dccp_ack(DCCP_SERVER_ISS), ccval=5,
                  options=bytes([2, 41, 6, 0, 1, 2, 3, 38, 3, 0x05, 43, 4, 0, 100, 0, 0]),
                  data=b"RTP-ish media bytes")),
    ("dccp-reset",
     "DCCP Reset with code Closed, its acknowledgement number and three data bytes.",
     eth() / dccp("192.9.200.25", "192.9.200.26", 40100, 5004, 7, DCCP_CLIENT_ISS + 2,
                  body=dccp_ack(DCCP_SERVER_ISS + 1) + bytes([1, 0, 0, 0]))),
    ("dccp-data-short",
     "DCCP Data with a 24-bit sequence number (X clear) and CCVal 3, then its data.",
     eth() / dccp("192.9.200.25", "192.9.200.26", 40100, 5004, 2, 0x4D5E72, extended=False, ccval=3,
                  data=b"short seq")),
    ("dccp-ipv6-ack",
     "DCCP Ack over IPv6 whose option length runs past the header's data offset.",
     eth() / dccp("2001:db8::25", "2001:db8::26", 40100, 5004, 3, 7,
                  body=dccp_ack(9), options=bytes([0, 43, 9, 0, 1]) + bytes(3))),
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
