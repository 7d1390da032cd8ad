// Reads a pcap or pcapng capture frame by frame. siftcap and the page's module both read
// files with it, so they take the same frames with the same times from every file and
// refuse the same files in the same words:
// - pcap: microsecond or nanosecond stamps in either byte order, seconds unsigned (to
//   2106-02-07); a record keeps all its captured bytes even past the file's snap length.
// - pcapng: any number of sections, each in its own byte order, with their own
//   interfaces; enhanced, simple and obsolete packet blocks; each interface's link type,
//   time resolution and offset. A block must end with the length it starts with.
// - A captured length above kLargestFrame, or a block above kLargestBlock, is corruption.
// - A file is a capture once its header is read (pcap) or its first interface is
//   described (pcapng): a fault before that refuses the file, a fault after it ends the
//   reading and keeps the frames before.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "capture/byte_source.h"
#include "capture/capture_time.h"

namespace netsift::capture {

// A captured length above this is taken for corruption rather than a frame.
inline constexpr uint32_t kLargestFrame = 262144;
// The largest pcapng block: a block is read whole, so this bounds what a reader holds.
inline constexpr uint32_t kLargestBlock = 16 * 1024 * 1024;

enum class CaptureFormat { kNone, kPcap, kPcapng };

struct CapturedFrame {
    std::span<const uint8_t> data;  // the captured bytes, valid until the next call to next()
    uint64_t offset = 0;            // of the first captured byte, from the start of the file
    uint32_t originalLength = 0;    // bytes the frame had on the wire
    CaptureTime time;
    uint32_t linkType = 0;          // LINKTYPE_* number of the frame's interface
};

class CaptureReader {
public:
    // Reads the file's header (for pcapng, up to its first interface).
    explicit CaptureReader(ByteSource& source);

    // kNone when the file is not a capture; fault() says why.
    CaptureFormat format() const { return format_; }
    // The link type of the file (pcap) or of its first interface (pcapng).
    uint32_t firstLinkType() const { return firstLinkType_; }

    // The next frame, or false at the end of the file or at a fault.
    bool next(CapturedFrame& frame);

    // Empty while the file reads well. Otherwise one line: for a file that is not a
    // capture "not a pcap or pcapng capture: ...", for a fault after the header
    // "frame N: cut or corrupt: ..." where N is the number the broken frame would have had.
    const std::string& fault() const { return fault_; }

private:
    struct Interface {
        uint32_t linkType = 0;
        uint32_t snapLength = 0;
        uint64_t unitsPerSecond = 1000000;  // a power of 10, or 2^binaryShift
        int binaryShift = -1;               // -1: a decimal resolution
        int64_t offsetSeconds = 0;
    };
    enum class Step { kFrame, kBlock, kEnd, kFault };

    void openPcap(bool swapped, bool nanoseconds);
    void openPcapng();
    bool nextPcap(CapturedFrame& frame);
    Step nextBlock(CapturedFrame& frame);
    Step readPacketBlock(uint32_t type, std::span<const uint8_t> block, CapturedFrame& frame);
    bool readInterface(std::span<const uint8_t> block);
    bool checkFrameLength(uint32_t capturedLength);
    void fail(const std::string& what);

    uint32_t u32(std::span<const uint8_t> bytes, size_t at) const;
    uint16_t u16(std::span<const uint8_t> bytes, size_t at) const;

    ByteSource& source_;
    CaptureFormat format_ = CaptureFormat::kNone;
    bool swapped_ = false;  // the file (pcapng: the section) is big-endian
    bool nanoseconds_ = false;
    bool ended_ = false;
    uint32_t firstLinkType_ = 0;
    uint64_t frames_ = 0;
    std::vector<Interface> interfaces_;
    std::string fault_;
};

}  // namespace netsift::capture
