/*
 * Builds the benchmark frames byte by byte into one growing vector: macHeader and ipv4Header
 * append the shared header prefixes, and each public builder appends its own transport bytes and
 * filler after them, so the order of the calls is the order of the bytes on the wire.
 */
#include "bench_frames.h"

#include <initializer_list>

namespace netsift::bench {
namespace {
void put(std::vector<uint8_t>& frame, std::initializer_list<int> bytes) {
    for (int b : bytes) frame.push_back(static_cast<uint8_t>(b));
}
// Writes the high byte first, so put16(frame, 1500) appends 0x05 then 0xDC.
void put16(std::vector<uint8_t>& frame, unsigned value) { put(frame, {int(value >> 8), int(value & 0xFF)}); }

void macHeader(std::vector<uint8_t>& frame, unsigned typeOrLength) {
    put(frame, {0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5D, 0x3C, 0x22, 0xFB, 0x10, 0x20, 0x30});
    put16(frame, typeOrLength);
}

// headerWords counts 32-bit words and goes in the low nibble beside version 4: 5 gives a 20-byte
// header, and 15 gives the 60-byte maximum.
void ipv4Header(std::vector<uint8_t>& frame, unsigned headerWords, unsigned totalLength, int protocol) {
    put(frame, {int(0x40 | headerWords), 0x00});
    put16(frame, totalLength);
    put(frame, {0x12, 0x34, 0x40, 0x00, 0x40, protocol, 0x00, 0x00, 192, 168, 1, 10, 192, 168, 1, 20});
}
}  // namespace

std::vector<uint8_t> fullSizeTcpFrame() {
    std::vector<uint8_t> frame;
    macHeader(frame, 0x0800);
    ipv4Header(frame, 5, 1500, 6);
    put(frame, {0xC3, 0x50, 0x00, 0x50, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x50, 0x18, 0xFA, 0xF0, 0x00, 0x00, 0x00, 0x00});
    // The 14 + 20 + 20 header bytes leave 1460 payload bytes, which cycle through the 95
    // characters from 0x20.
    for (int i = 0; frame.size() < 1514; ++i) frame.push_back(static_cast<uint8_t>(0x20 + i % 95));
    return frame;
}

std::vector<uint8_t> recordRouteFrame() {
    std::vector<uint8_t> frame;
    macHeader(frame, 0x0800);
    ipv4Header(frame, 15, 60 + 8 + 32, 17);
    // Type 7, then length 39 = 3 + 9 × 4 address bytes, then pointer 4. With the end byte below,
    // the options fill 40 bytes, and 20 + 40 = 60 as declared.
    put(frame, {0x07, 39, 4});
    for (int i = 0; i < 9; ++i) put(frame, {10, 0, 0, i + 1});
    put(frame, {0x00});
    put(frame, {0x04, 0xD2, 0x00, 0x35, 0x00, 40, 0x00, 0x00});
    for (int i = 0; i < 32; ++i) frame.push_back(static_cast<uint8_t>('a' + i % 26));
    return frame;
}

std::vector<uint8_t> snapFrame() {
    std::vector<uint8_t> frame;
    const unsigned ipLength = 20 + 8 + 40;
    // The length field counts the 8 LLC/SNAP bytes plus the 68-byte datagram, giving 76.
    macHeader(frame, 8 + ipLength);
    put(frame, {0xAA, 0xAA, 0x03, 0x00, 0x00, 0x00, 0x08, 0x00});
    ipv4Header(frame, 5, ipLength, 17);
    put(frame, {0x00, 0x44, 0x00, 0x43, 0x00, 48, 0x00, 0x00});
    for (int i = 0; i < 40; ++i) frame.push_back(static_cast<uint8_t>(i));
    return frame;
}

}  // namespace netsift::bench
