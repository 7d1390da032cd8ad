// Frames the benchmarks decode: the sample program's two, and one of each heavier kind.
#pragma once

#include <cstdint>
#include <vector>

namespace netsift::bench {

std::vector<uint8_t> fullSizeTcpFrame();      // 1514 bytes, Ethernet II, IPv4, TCP with PSH and payload
std::vector<uint8_t> recordRouteFrame();      // IPv4 with a 9-entry Record Route option, then UDP
std::vector<uint8_t> snapFrame();             // IEEE 802.3, LLC AA AA 03, SNAP 00-00-00 0800, IPv4, UDP

}  // namespace netsift::bench
