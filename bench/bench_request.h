// The request the benchmarks and the profiling driver decode with: the sample program's
// settings (titles, separators and payload on, width 55, limit 255) over a buffer sized
// by the layout rule.
#pragma once

#include <cstdint>
#include <vector>

#include "netsift/netsift.h"

namespace netsift::bench {

inline std::vector<uint8_t> sampleBuffer() { return std::vector<uint8_t>(255 * (sizeof(OutputLine) + 55 + 1)); }

inline DecodeRequest sampleRequest(std::vector<uint8_t>& buffer, uint8_t mode, uint8_t level) {
    DecodeRequest request{};
    request.bufferSize = static_cast<uint16_t>(buffer.size());
    request.showTitles = request.showSeparators = request.showPayload = 1;
    request.detailLevel = level;
    request.mode = mode;
    request.lineWidth = 55;
    request.lineLimit = 255;
    request.lines = buffer.data();
    return request;
}

}  // namespace netsift::bench
