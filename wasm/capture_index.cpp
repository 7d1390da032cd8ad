/*
 * Builds a CaptureIndex by running the capture reader over bytes held in memory. It records each
 * frame's file offset, lengths, time and link type, then the format and the fault that stopped the
 * reader. Files above kLargestCapture are refused first, since offsets are 32 bits.
 */
#include "capture_index.h"

#include "capture/byte_source.h"

namespace netsift::web {

CaptureIndex indexCapture(std::span<const uint8_t> bytes) {
    CaptureIndex index;
    if (bytes.size() > kLargestCapture) {
        index.fault = "not a pcap or pcapng capture: the file is larger than 4 GiB";
        return index;
    }
    capture::MemorySource source(bytes);
    capture::CaptureReader reader(source);
    capture::CapturedFrame frame;
    while (reader.next(frame)) {
        index.frames.push_back({static_cast<uint32_t>(frame.offset), static_cast<uint32_t>(frame.data.size()),
                                frame.originalLength, frame.time, frame.linkType});
    }
    index.format = reader.format();
    index.fault = reader.fault();
    return index;
}

}  // namespace netsift::web
