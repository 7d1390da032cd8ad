#!/usr/bin/env python3
"""Sends COUNT small UDP datagrams to 127.0.0.1:PORT as fast as it can, then stops and
prints how many seconds the sending took.

Usage: udp_burst.py COUNT PORT [SIZE]

Only the loopback address is ever used. A socket bound to the port receives nothing (it
is never read), so the kernel answers no datagram with an ICMP error.
"""
import socket
import sys
import time


def main():
    count = int(sys.argv[1])
    port = int(sys.argv[2])
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    if not 0 < count <= 10_000_000 or not 0 < port < 65536 or not 0 <= size <= 1400:
        sys.exit("udp_burst.py: COUNT 1..10000000, PORT 1..65535, SIZE 0..1400")
    sink = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sink.bind(("127.0.0.1", port))
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.connect(("127.0.0.1", port))
    payload = b"b" * size
    send = sender.send
    start = time.perf_counter()
    for _ in range(count):
        send(payload)
    print(f"{time.perf_counter() - start:.3f}")
    sender.close()
    sink.close()


if __name__ == "__main__":
    main()
