// Frames built in the tests and the capture files that hold them: pcap through libpcap's
// own dump functions, pcapng written here block by block (libpcap writes only pcap).
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace siftcap::testing {

struct CapturedFrame {
    std::vector<uint8_t> bytes;   // the captured bytes
    uint32_t originalLength = 0;  // 0: as many as were captured
    timeval time{};
};

void writePcap(const std::string& path, int linkType, const std::vector<CapturedFrame>& frames);
void writePcapng(const std::string& path, int linkType, const std::vector<CapturedFrame>& frames);

// Ethernet II, IPv4 and UDP from 10.0.0.1 to 10.0.0.2 carrying payload.
std::vector<uint8_t> udpFrame(uint16_t sourcePort, uint16_t destinationPort, std::string_view payload);

// The library's hexadecimal dump of bytes: "%04d:" and " %02X" per byte, 16 bytes a line.
std::vector<std::string> hexDumpLines(std::span<const uint8_t> bytes, size_t lineLimit = 255);

}  // namespace siftcap::testing
