// Indexes the frames of a capture held whole in memory: where each frame's bytes lie,
// their captured and original lengths, the capture time and the link type. The file is
// read by the capture reader siftcap reads files with (capture/), so the page lists the
// frames, times and faults siftcap prints.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_reader.h"

namespace netsift::web {

using capture::CaptureFormat;
using capture::CaptureTime;
using capture::kLargestFrame;

struct IndexedFrame {
    uint32_t offset = 0;          // first captured byte, from the start of the file
    uint32_t capturedLength = 0;  // bytes present in the file
    uint32_t originalLength = 0;  // bytes the frame had on the wire
    CaptureTime time;
    uint32_t linkType = 0;        // LINKTYPE_* number of the frame's interface
};

struct CaptureIndex {
    CaptureFormat format = CaptureFormat::kNone;
    std::vector<IndexedFrame> frames;
    std::string fault;  // the reader's fault; empty when the file was read to its end
};

// Files larger than this cannot be indexed: offsets are 32 bits wide (the module's memory
// cannot hold a larger file anyway).
inline constexpr uint64_t kLargestCapture = 0xFFFFFFFFu;

CaptureIndex indexCapture(std::span<const uint8_t> file);

}  // namespace netsift::web
