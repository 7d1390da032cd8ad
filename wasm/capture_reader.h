// Indexes the frames of a pcap or pcapng capture held whole in memory: where each frame's
// bytes lie, their captured and original lengths, the capture time and the link type.
// The browser has no libpcap, so the page's module reads captures with this; it follows
// siftcap's rules (frames numbered from 1 in file order, cut frames keep their original
// length, a fault after the header keeps the frames before it).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace netsift::web {

struct IndexedFrame {
    uint32_t offset = 0;          // first captured byte, from the start of the file
    uint32_t capturedLength = 0;  // bytes present in the file
    uint32_t originalLength = 0;  // bytes the frame had on the wire
    int64_t seconds = 0;          // capture time, UTC seconds since 1970
    uint32_t microseconds = 0;    // and the microseconds within that second (finer parts dropped)
    uint32_t linkType = 0;        // LINKTYPE_* number of the frame's interface
};

enum class CaptureFormat { kNone, kPcap, kPcapng };

struct CaptureIndex {
    CaptureFormat format = CaptureFormat::kNone;
    std::vector<IndexedFrame> frames;
    // Empty when the file was read to its end. Otherwise one line: for a file that is not
    // a capture "not a pcap or pcapng capture: ...", for a fault after the header
    // "frame N: cut or corrupt: ..." where N is the number the broken frame would have had.
    std::string fault;
};

// Files larger than this cannot be indexed: offsets are 32 bits wide (the module's memory
// cannot hold a larger file anyway).
inline constexpr uint64_t kLargestCapture = 0xFFFFFFFFu;

// A captured length above this is taken for corruption rather than a frame.
inline constexpr uint32_t kLargestFrame = 262144;

CaptureIndex indexCapture(std::span<const uint8_t> file);

}  // namespace netsift::web
