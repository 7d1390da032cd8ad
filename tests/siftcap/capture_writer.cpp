/*
 * Builds capture files and frames for the tests. writePcap hands each frame to libpcap's dump
 * functions through a dead handle with microsecond precision. writePcapng assembles a
 * little-endian file in memory (a section header block, one interface block and one enhanced
 * packet block per frame) and stores it with writeFile. Both writers take a frame's original
 * length through originalOf. udpFrame fills in the lengths and IPv4 header checksum of a fixed
 * header, and hexDumpLines formats bytes sixteen to a row.
 */
#include "capture_writer.h"

#include <pcap/pcap.h>

#include <cstdio>
#include <stdexcept>

#include "run_program.h"

namespace siftcap::testing {

namespace {
// Zero means "as captured": a 60-byte frame gives 60 with originalLength 0 and 1514 with
// originalLength 1514.
uint32_t originalOf(const CapturedFrame& frame) {
    return frame.originalLength ? frame.originalLength : static_cast<uint32_t>(frame.bytes.size());
}

// Always low byte first, whatever the host order, so 0x1234 is written as 34 12.
void put16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// Low half first, so 0x1A2B3C4D becomes 4D 3C 2B 1A, the little-endian form that the section
// header's magic announces.
void put32(std::string& out, uint32_t value) {
    put16(out, static_cast<uint16_t>(value & 0xFFFF));
    put16(out, static_cast<uint16_t>(value >> 16));
}

// The length counts type, both length fields and body, so a 16-byte section body gives 28. No
// padding is added here, so callers must pass bodies already a multiple of 4 long.
void putBlock(std::string& out, uint32_t type, const std::string& body) {
    const uint32_t length = static_cast<uint32_t>(12 + body.size());
    put32(out, type);
    put32(out, length);
    out += body;
    put32(out, length);
}
}  // namespace

void writePcap(const std::string& path, int linkType, const std::vector<CapturedFrame>& frames) {
    // The 262144 snap length goes into the file header, and micro precision makes libpcap store
    // ts.tv_usec as microseconds.
    pcap_t* dead = pcap_open_dead_with_tstamp_precision(linkType, 262144, PCAP_TSTAMP_PRECISION_MICRO);
    if (!dead) throw std::runtime_error("pcap_open_dead failed");
    pcap_dumper_t* dumper = pcap_dump_open(dead, path.c_str());
    if (!dumper) {
        // The message is copied out before pcap_close, because the buffer belongs to the dead
        // handle.
        std::string error = pcap_geterr(dead);
        pcap_close(dead);
        throw std::runtime_error("pcap_dump_open: " + error);
    }
    for (const auto& frame : frames) {
        pcap_pkthdr header{};
        header.ts = frame.time;
        header.caplen = static_cast<bpf_u_int32>(frame.bytes.size());
        header.len = originalOf(frame);
        pcap_dump(reinterpret_cast<u_char*>(dumper), &header, frame.bytes.data());
    }
    // The dumper is closed before the handle it was opened from.
    pcap_dump_close(dumper);
    pcap_close(dead);
}

void writePcapng(const std::string& path, int linkType, const std::vector<CapturedFrame>& frames) {
    std::string file;
    std::string section;  // byte-order magic, version 1.0, section length unknown
    put32(section, 0x1A2B3C4D);
    put16(section, 1);
    put16(section, 0);
    put32(section, 0xFFFFFFFF);
    put32(section, 0xFFFFFFFF);
    putBlock(file, 0x0A0D0D0A, section);

    std::string interface;  // link type, reserved, snap length; microsecond stamps by default
    put16(interface, static_cast<uint16_t>(linkType));
    put16(interface, 0);
    put32(interface, 262144);
    putBlock(file, 1, interface);

    for (const auto& frame : frames) {
        // No resolution option is written, so stamps are microseconds: tv_sec 1 and tv_usec 500
        // give 1000500, stored as high word then low word.
        const uint64_t stamp = static_cast<uint64_t>(frame.time.tv_sec) * 1000000u +
                               static_cast<uint64_t>(frame.time.tv_usec);
        std::string packet;  // enhanced packet block
        // Interface 0 is the single interface block written above.
        put32(packet, 0);
        put32(packet, static_cast<uint32_t>(stamp >> 32));
        put32(packet, static_cast<uint32_t>(stamp));
        put32(packet, static_cast<uint32_t>(frame.bytes.size()));
        put32(packet, originalOf(frame));
        // The block is padded to 4 bytes here because putBlock adds none: a 42-byte frame gives a
        // 62-byte body, padded to 64, and a block length of 76.
        packet.append(frame.bytes.begin(), frame.bytes.end());
        while (packet.size() % 4) packet.push_back('\0');
        putBlock(file, 6, packet);
    }
    writeFile(path, file);
}

// Offsets below: Ethernet ends at 14, IPv4 spans 14–33 with total length at 16 and checksum at 24,
// UDP length sits at 38. The UDP checksum stays zero.
std::vector<uint8_t> udpFrame(uint16_t sourcePort, uint16_t destinationPort, std::string_view payload) {
    std::vector<uint8_t> frame = {
        0x02, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00,  // Ethernet II
        0x45, 0x00, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x40, 0x11, 0x00, 0x00,              // IPv4
        10, 0, 0, 1, 10, 0, 0, 2,
        static_cast<uint8_t>(sourcePort >> 8), static_cast<uint8_t>(sourcePort),            // UDP
        static_cast<uint8_t>(destinationPort >> 8), static_cast<uint8_t>(destinationPort),
        0x00, 0x00, 0x00, 0x00,
    };
    for (char c : payload) frame.push_back(static_cast<uint8_t>(c));
    // With payload "hi" the frame is 44 bytes, so the IP length is 30 and the UDP length is 10.
    const size_t ipLength = frame.size() - 14;
    frame[16] = static_cast<uint8_t>(ipLength >> 8);
    frame[17] = static_cast<uint8_t>(ipLength);
    // Summed only after the total length is set and while bytes 24–25 are still zero, as 16-bit
    // big-endian words with the carries folded back in.
    uint32_t sum = 0;
    for (size_t i = 14; i < 34; i += 2) sum += (frame[i] << 8) | frame[i + 1];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    frame[24] = static_cast<uint8_t>(~sum >> 8);
    frame[25] = static_cast<uint8_t>(~sum);
    const size_t udpLength = frame.size() - 34;
    frame[38] = static_cast<uint8_t>(udpLength >> 8);
    frame[39] = static_cast<uint8_t>(udpLength);
    return frame;
}

// Offsets are decimal, so the second row of 20 bytes starts "0016:" and holds 4 bytes. At most
// lineLimit rows are made, and empty input gives none.
std::vector<std::string> hexDumpLines(std::span<const uint8_t> bytes, size_t lineLimit) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < bytes.size() && lines.size() < lineLimit; start += 16) {
        char text[24];
        std::snprintf(text, sizeof text, "%04zu:", start);
        std::string line = text;
        for (size_t i = start; i < bytes.size() && i < start + 16; ++i) {
            std::snprintf(text, sizeof text, " %02X", bytes[i]);
            line += text;
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace siftcap::testing
