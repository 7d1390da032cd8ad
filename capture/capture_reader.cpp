/*
 * Reads pcap and pcapng captures from a ByteSource one frame at a time. The constructor peeks the
 * first four bytes to choose a format. openPcap checks the pcap file header; openPcapng reads
 * blocks until an interface description block fixes the format. next then returns frames: pcap
 * records directly, and pcapng frames by looping over nextBlock, which checks each block's
 * lengths, follows each section's byte order and interface list, and hands packet blocks to
 * readPacketBlock. Every fault goes through fail, which ends reading and keeps a message in
 * fault_.
 */
#include "capture/capture_reader.h"

#include <algorithm>
#include <cstdio>

namespace netsift::capture {

namespace {

// pcap's magic numbers for microsecond and nanosecond timestamps, as read little-endian; a file
// written in the other byte order shows them swapped.
constexpr uint32_t kPcapMicro = 0xA1B2C3D4;
constexpr uint32_t kPcapNano = 0xA1B23C4D;
constexpr uint32_t kPcapngSection = 0x0A0D0D0A;  // the same in either byte order
constexpr uint32_t kPcapngByteOrder = 0x1A2B3C4D;
// pcapng block types; any other type is skipped whole by nextBlock.
constexpr uint32_t kInterfaceBlock = 1;
constexpr uint32_t kObsoletePacketBlock = 2;
constexpr uint32_t kSimplePacketBlock = 3;
constexpr uint32_t kEnhancedPacketBlock = 6;
constexpr uint16_t kOptionEnd = 0;
constexpr uint16_t kOptionTimeResolution = 9;
constexpr uint16_t kOptionTimeOffset = 14;
// Sizes of the pcap file header and of each pcap record header.
constexpr uint32_t kPcapHeader = 24;
constexpr uint32_t kPcapRecordHeader = 16;
constexpr uint32_t kBlockHeader = 12;  // type, length, and the trailing length

// Reverses the byte order, e.g. 0xA1B2C3D4 becomes 0xD4C3B2A1.
constexpr uint32_t swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// Little-endian whatever the host's order; the caller must have checked that bytes at..at+3 exist.
uint32_t le32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

std::string describe(const char* pattern, auto... values) {
    char text[160];
    // snprintf cuts a longer message to fit the 160-byte buffer.
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string truncated(const char* what, uint64_t wanted, size_t got) {
    return describe("truncated dump file; tried to read %llu %s, only got %zu", static_cast<unsigned long long>(wanted),
                  what, got);
}

// fraction * 10^6 / 2^shift, rounded down, for a fraction below 2^shift: the product needs
// up to 84 bits, so it is carried in two words (32-bit builds have no wider integer).
uint32_t binaryFractionToMicroseconds(uint64_t fraction, unsigned shift) {
    const uint64_t low = (fraction & 0xFFFFFFFF) * 1000000;  // below 2^52
    const uint64_t high = (fraction >> 32) * 1000000;        // below 2^52
    // Adds high's lower 32 bits in the upper word; a carry out of 64 bits shows as a sum smaller
    // than low.
    const uint64_t productLow = low + (high << 32);
    const uint64_t productHigh = (high >> 32) + (productLow < low ? 1 : 0);
    // Shifting a 64-bit word by 64 is undefined, so shift 0 returns the low word directly.
    if (shift == 0) return static_cast<uint32_t>(productLow);
    // Example: fraction 2^31 with shift 32 gives a product of 2^31 * 10^6, so the result is 500000
    // microseconds.
    return static_cast<uint32_t>(productHigh << (64 - shift) | productLow >> shift);
}

}  // namespace

// Reads in the byte order of the file or current section, as swapped_ records it.
uint32_t CaptureReader::u32(std::span<const uint8_t> bytes, size_t at) const {
    const uint32_t v = le32(bytes, at);
    return swapped_ ? swap32(v) : v;
}

uint16_t CaptureReader::u16(std::span<const uint8_t> bytes, size_t at) const {
    const uint16_t v = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    return swapped_ ? static_cast<uint16_t>(v >> 8 | v << 8) : v;
}

CaptureReader::CaptureReader(ByteSource& source) : source_(source) {
    // Peek does not move past the magic, so openPcap and openPcapng read it again as part of their
    // headers.
    const auto magic = source_.peek(4);
    if (magic.size() < 4) {
        fault_ = "not a pcap or pcapng capture: " + truncated("file header bytes", 4, magic.size());
        return;
    }
    const uint32_t word = le32(magic, 0);
    if (word == kPcapngSection) {
        openPcapng();
    } else if (word == kPcapMicro || word == kPcapNano) {
        openPcap(false, word == kPcapNano);
    } else if (word == swap32(kPcapMicro) || word == swap32(kPcapNano)) {
        openPcap(true, word == swap32(kPcapNano));
    } else {
        fault_ = "not a pcap or pcapng capture: unknown file format";
    }
}

bool CaptureReader::next(CapturedFrame& frame) {
    // kNone means the constructor found no usable format; ended_ is set by a clean end or by fail.
    if (format_ == CaptureFormat::kNone || ended_) return false;
    if (format_ == CaptureFormat::kPcap) return nextPcap(frame);
    for (;;) {
        switch (nextBlock(frame)) {
            case Step::kFrame: return true;
            // A block that is not a frame was consumed; read on.
            case Step::kBlock: continue;
            case Step::kEnd:
            case Step::kFault: return false;
        }
    }
}

void CaptureReader::fail(const std::string& what) {
    ended_ = true;
    // frames_ + 1 numbers the frame being read from 1; before any format is set, the message says
    // the file is not a capture at all.
    fault_ = format_ == CaptureFormat::kNone ? "not a pcap or pcapng capture: " + what
                                             : describe("frame %llu: cut or corrupt: ", static_cast<unsigned long long>(frames_ + 1)) + what;
}

bool CaptureReader::checkFrameLength(uint32_t capturedLength) {
    // Any captured length above kLargestFrame ends reading with a fault.
    if (capturedLength <= kLargestFrame) return true;
    fail(describe("invalid packet capture length %u, bigger than maximum of %u", capturedLength, kLargestFrame));
    return false;
}

// ---- pcap -----------------------------------------------------------------------------

void CaptureReader::openPcap(bool swapped, bool nanoseconds) {
    swapped_ = swapped;
    nanoseconds_ = nanoseconds;
    const auto header = source_.peek(kPcapHeader);
    if (header.size() < kPcapHeader) {
        fail(truncated("file header bytes", kPcapHeader, header.size()));
        return;
    }
    // The major version sits at offset 4 and the minor at 6; only major version 2 is read.
    const uint16_t major = u16(header, 4);
    if (major != 2) {
        fail(describe("pcap version %u.%u is not supported", major, u16(header, 6)));
        return;
    }
    // The upper bits of the field say whether frames carry a frame check sequence.
    firstLinkType_ = u32(header, 20) & 0xFFFF;
    source_.skip(kPcapHeader);
    format_ = CaptureFormat::kPcap;
}

bool CaptureReader::nextPcap(CapturedFrame& frame) {
    const auto header = source_.peek(kPcapRecordHeader);
    // No bytes at a record boundary is the clean end of the file, but a partial record header is a
    // fault.
    if (header.empty()) {
        ended_ = true;
        return false;
    }
    if (header.size() < kPcapRecordHeader) {
        fail(truncated("header bytes", kPcapRecordHeader, header.size()));
        return false;
    }
    const uint32_t seconds = u32(header, 0);
    const uint32_t fraction = u32(header, 4);
    const uint32_t capturedLength = u32(header, 8);
    frame.originalLength = u32(header, 12);
    if (!checkFrameLength(capturedLength)) return false;
    // Header and data are peeked as one span so both are held at once.
    const auto record = source_.peek(kPcapRecordHeader + capturedLength);
    if (record.size() < kPcapRecordHeader + capturedLength) {
        fail(truncated("captured bytes", capturedLength, record.size() - kPcapRecordHeader));
        return false;
    }
    // Nanosecond files are cut to microseconds, e.g. 123456789 ns becomes 123456.
    frame.time = {seconds, nanoseconds_ ? fraction / 1000 : fraction, false};
    frame.linkType = firstLinkType_;
    frame.data = record.subspan(kPcapRecordHeader);
    // The file offset of the frame's first data byte, just after its record header.
    frame.offset = source_.position() + kPcapRecordHeader;
    source_.skip(kPcapRecordHeader + capturedLength);
    ++frames_;
    return true;
}

// ---- pcapng ---------------------------------------------------------------------------

void CaptureReader::openPcapng() {
    // Packet blocks cannot come before the first interface, so no frame is passed over.
    CapturedFrame unused;
    while (!ended_ && format_ == CaptureFormat::kNone) nextBlock(unused);
}

CaptureReader::Step CaptureReader::nextBlock(CapturedFrame& frame) {
    const auto header = source_.peek(kBlockHeader);
    // An empty peek at a block boundary is the end; if no interface block has come yet, it is a
    // fault instead.
    if (header.empty()) {
        if (format_ == CaptureFormat::kNone) fail("the capture has no interface description block");
        ended_ = true;
        return fault_.empty() ? Step::kEnd : Step::kFault;
    }
    if (header.size() < kBlockHeader) {
        fail(truncated("block header bytes", kBlockHeader, header.size()));
        return Step::kFault;
    }
    // The section magic reads the same in either byte order, so it is compared before swapped_ is
    // known.
    const bool sectionStarts = le32(header, 0) == kPcapngSection;
    if (sectionStarts) {
        // Each section names its own byte order, so it is read before the block's length.
        const uint32_t order = le32(header, 8);
        if (order == kPcapngByteOrder) {
            swapped_ = false;
        } else if (order == swap32(kPcapngByteOrder)) {
            swapped_ = true;
        } else {
            // At the very start of the file a bad byte-order magic means the file is not pcapng at
            // all.
            fail(source_.position() == 0 ? "unknown file format" : "a section header has no valid byte-order magic");
            return Step::kFault;
        }
    }
    const uint32_t type = u32(header, 0);
    const uint32_t length = u32(header, 4);
    // A block must hold at least its 12 bytes of type and lengths and is padded to 32 bits.
    if (length < kBlockHeader || length % 4 != 0) {
        fail(describe("block length %u is not valid", length));
        return Step::kFault;
    }
    if (length > kLargestBlock) {
        fail(describe("block length %u is too large (the largest is %u)", length, kLargestBlock));
        return Step::kFault;
    }
    const auto block = source_.peek(length);
    if (block.size() < length) {
        fail(truncated("bytes of a block", length, block.size()));
        return Step::kFault;
    }
    // The length is repeated in the block's last four bytes; a mismatch means a cut or corrupt
    // block.
    const uint32_t trailingLength = u32(block, length - 4);
    if (trailingLength != length) {
        fail(describe("a block's length is %u at its start and %u at its end", length, trailingLength));
        return Step::kFault;
    }
    const uint64_t blockStart = source_.position();
    Step step = Step::kBlock;
    if (sectionStarts) {
        // The 16 bytes cover the byte-order magic, major and minor version, and the section
        // length.
        if (length < kBlockHeader + 16) {
            fail("a section header block is too short");
            return Step::kFault;
        }
        const uint16_t major = u16(block, 12);
        if (major != 1) {
            fail(describe("pcapng version %u is not supported", major));
            return Step::kFault;
        }
        interfaces_.clear();  // interface numbers count from 0 again in each section
    } else if (type == kInterfaceBlock) {
        if (!readInterface(block)) return Step::kFault;
    } else if (type == kEnhancedPacketBlock || type == kObsoletePacketBlock || type == kSimplePacketBlock) {
        step = readPacketBlock(type, block, frame);
        if (step == Step::kFault) return step;
        // The packet block gave the data's offset within the block; adding the block's start gives
        // the file offset.
        frame.offset += blockStart;
    }
    // Every block type is skipped whole, unknown ones included.
    source_.skip(length);
    return step;
}

// Reads an interface's link type, snap length, time resolution and offset; other options
// are skipped.
bool CaptureReader::readInterface(std::span<const uint8_t> block) {
    // end excludes the trailing length word, so options never reach it.
    const size_t end = block.size() - 4;
    // Link type, a reserved field and the snap length take bytes 8 to 15.
    if (end < 16) {
        fail("an interface description block is too short");
        return false;
    }
    Interface interface;
    interface.linkType = u16(block, 8);
    interface.snapLength = u32(block, 12);
    size_t at = 16;
    // Each option is a code and a length, each two bytes, then the value padded to four bytes.
    while (at + 4 <= end) {
        const uint16_t code = u16(block, at);
        const uint16_t length = u16(block, at + 2);
        at += 4;
        if (code == kOptionEnd) break;
        // Compared against end - at so a large length cannot overflow at + length.
        if (length > end - at) {
            fail("an interface option runs past its block");
            return false;
        }
        if (code == kOptionTimeResolution && length >= 1) {
            const uint8_t resolution = block[at];
            const unsigned exponent = resolution & 0x7F;
            // The high bit selects a power of two; otherwise the exponent is a power of ten.
            if (resolution & 0x80) {
                if (exponent > 63) {
                    fail(describe("time resolution 2^-%u is not supported", exponent));
                    return false;
                }
                // e.g. 0x8A gives 2^10 units per second, with binaryShift 10.
                interface.unitsPerSecond = uint64_t{1} << exponent;
                interface.binaryShift = static_cast<int>(exponent);
            } else {
                if (exponent > 19) {  // 10^20 does not fit 64 bits
                    fail(describe("time resolution 10^-%u is not supported", exponent));
                    return false;
                }
                interface.unitsPerSecond = 1;
                interface.binaryShift = -1;
                // e.g. 6 gives 10^6 units per second, that is, microseconds.
                for (unsigned i = 0; i < exponent; ++i) interface.unitsPerSecond *= 10;
            }
        } else if (code == kOptionTimeOffset && length >= 8) {
            const uint64_t first = u32(block, at);
            const uint64_t second = u32(block, at + 4);
            // The 64-bit offset is two 32-bit words in the file's order; in a swapped section the
            // first word is the high one.
            interface.offsetSeconds = static_cast<int64_t>(swapped_ ? (first << 32 | second) : (second << 32 | first));
        }
        // Rounds the value's length up to four, e.g. 5 becomes 8.
        at += (size_t{length} + 3) & ~size_t{3};
    }
    // The file's first interface fixes the format and the first link type, which ends openPcapng's
    // loop.
    if (interfaces_.empty() && format_ == CaptureFormat::kNone) {
        format_ = CaptureFormat::kPcapng;
        firstLinkType_ = interface.linkType;
    }
    interfaces_.push_back(interface);
    return true;
}

CaptureReader::Step CaptureReader::readPacketBlock(uint32_t type, std::span<const uint8_t> block, CapturedFrame& frame) {
    if (interfaces_.empty()) {
        fail("a packet block comes before any interface description");
        return Step::kFault;
    }
    // The body is the block without its type, length and trailing length.
    const size_t bodyLength = block.size() - kBlockHeader;
    const Interface* interface = nullptr;
    uint32_t capturedLength = 0;
    size_t data = 0;  // from the start of the block
    // A simple packet block has no timestamp or interface number; its frames belong to the
    // section's first interface.
    if (type == kSimplePacketBlock) {
        if (bodyLength < 4) {
            fail("a simple packet block is too short");
            return Step::kFault;
        }
        interface = &interfaces_.front();
        frame.originalLength = u32(block, 8);
        // The block's bytes are the frame cut at the snap length, padded to 32 bits.
        uint64_t captured = std::min<uint64_t>(frame.originalLength, bodyLength - 4);
        if (interface->snapLength != 0) captured = std::min<uint64_t>(captured, interface->snapLength);
        capturedLength = static_cast<uint32_t>(captured);
        frame.time = {};
        data = 12;
    } else {
        if (bodyLength < 20) {
            fail("a packet block is too short");
            return Step::kFault;
        }
        // Enhanced blocks carry a 32-bit interface number; the obsolete packet block carries a
        // 16-bit one.
        const uint32_t id = type == kEnhancedPacketBlock ? u32(block, 8) : u16(block, 8);
        if (id >= interfaces_.size()) {
            fail(describe("a packet block names interface %u, which is not described", id));
            return Step::kFault;
        }
        interface = &interfaces_[id];
        // The timestamp's high word comes at offset 12, its low word at 16.
        const uint64_t stamp = uint64_t{u32(block, 12)} << 32 | u32(block, 16);
        const uint64_t fraction = stamp % interface->unitsPerSecond;
        frame.time = timeOfSeconds(stamp / interface->unitsPerSecond, interface->offsetSeconds);
        if (interface->binaryShift >= 0) {
            frame.time.microseconds = binaryFractionToMicroseconds(fraction, static_cast<unsigned>(interface->binaryShift));
        } else if (interface->unitsPerSecond >= 1000000) {
            frame.time.microseconds = static_cast<uint32_t>(fraction / (interface->unitsPerSecond / 1000000));
        } else {
            // Coarser multiplies, e.g. a millisecond fraction of 250 becomes 250000.
            frame.time.microseconds = static_cast<uint32_t>(fraction * (1000000 / interface->unitsPerSecond));
        }
        capturedLength = u32(block, 20);
        frame.originalLength = u32(block, 24);
        data = 28;
        // The 20 fixed bytes after the header leave bodyLength - 20 for data and options.
        if (capturedLength > bodyLength - 20) {
            fail(describe("a packet block holds %zu bytes of data, not the %u it says", bodyLength - 20, capturedLength));
            return Step::kFault;
        }
    }
    if (!checkFrameLength(capturedLength)) return Step::kFault;
    frame.linkType = interface->linkType;
    frame.data = block.subspan(data, capturedLength);
    frame.offset = data;  // the caller adds the block's place in the file
    ++frames_;
    return Step::kFrame;
}

}  // namespace netsift::capture
