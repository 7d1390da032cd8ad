/*
 * Indexes a pcap or pcapng capture held in memory. indexCapture picks the format from the first
 * four bytes, accepting classic pcap in either byte order and with micro- or nanosecond times, and
 * hands the bytes to readPcap or readPcapng. Those walk the records and append an IndexedFrame for
 * each frame until the end or the first fault. Every read goes through FileBytes, whose swapped
 * flag carries the byte order, and pcapng sections may reset it. A fault stops the walk but keeps
 * the frames already listed; a fault before the file is recognised as a capture is prefixed "not a
 * pcap or pcapng capture".
 */
#include "capture_reader.h"

#include <algorithm>
#include <cstdio>

namespace netsift::web {

namespace {

constexpr uint32_t kPcapMicro = 0xA1B2C3D4;
constexpr uint32_t kPcapNano = 0xA1B23C4D;
// This value's four bytes form a palindrome, so le32 recognises a section header in either byte
// order.
constexpr uint32_t kPcapngSection = 0x0A0D0D0A;
constexpr uint32_t kPcapngByteOrder = 0x1A2B3C4D;

uint32_t swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// Every read of the file goes through here: a read that would pass the end of the file
// is answered by the caller's check of `has` first, never by reading.
struct FileBytes {
    std::span<const uint8_t> bytes;
    bool swapped = false;  // the file's byte order is the opposite of little-endian

    // count is compared with what remains after at, instead of computing at + count, so a huge
    // count cannot wrap around and pass.
    bool has(uint64_t at, uint64_t count) const { return at <= bytes.size() && count <= bytes.size() - at; }
    // Returns 0 past the end; it is used only to say in messages how many bytes were there.
    uint64_t left(uint64_t at) const { return at < bytes.size() ? bytes.size() - at : 0; }
    uint32_t le32(uint64_t at) const {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    }
    uint32_t u32(uint64_t at) const { return swapped ? swap32(le32(at)) : le32(at); }
    uint16_t u16(uint64_t at) const {
        const uint16_t v = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        return swapped ? static_cast<uint16_t>(v >> 8 | v << 8) : v;
    }
};

// The text is cut at 159 characters by snprintf.
std::string format(const char* pattern, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

void setFault(CaptureIndex& index, const std::string& what) {
    // The frame number is one past the frames already listed, which is the frame that failed; for
    // example, after 3 good frames the message starts with "frame 4:".
    index.fault = format("frame %zu: cut or corrupt: ", index.frames.size() + 1) + what;
}

bool checkFrameLength(CaptureIndex& index, uint32_t capturedLength) {
    if (capturedLength <= kLargestFrame) return true;
    setFault(index, format("invalid packet capture length %u, bigger than maximum of %u", capturedLength, kLargestFrame));
    return false;
}

void readPcap(const FileBytes& file, CaptureIndex& index, bool nanoseconds) {
    // The classic header is 24 bytes: magic, version, then fields up to the link type at offset
    // 20.
    if (!file.has(0, 24)) {
        index.fault = format("not a pcap or pcapng capture: truncated dump file; tried to read 24 file header bytes, only got %llu",
                             static_cast<unsigned long long>(file.left(0)));
        return;
    }
    // The version is read in the file's byte order, which the caller set through swapped.
    const uint16_t major = file.u16(4);
    const uint16_t minor = file.u16(6);
    if (major != 2) {
        index.fault = format("not a pcap or pcapng capture: pcap version %u.%u is not supported", major, minor);
        return;
    }
    index.format = CaptureFormat::kPcap;
    // The upper bits of the field say whether frames carry a frame check sequence.
    const uint32_t linkType = file.u32(20) & 0xFFFF;
    uint64_t at = 24;
    // The walk must end exactly at the end of the file; a tail of fewer than 16 bytes is a
    // truncation fault.
    while (at < file.bytes.size()) {
        if (!file.has(at, 16)) {
            setFault(index, format("truncated dump file; tried to read 16 header bytes, only got %llu",
                                   static_cast<unsigned long long>(file.left(at))));
            return;
        }
        IndexedFrame frame;
        frame.seconds = file.u32(at);
        const uint32_t fraction = file.u32(at + 4);
        // In nanosecond files the fraction is cut to microseconds; for example, 123456789 gives
        // 123456.
        frame.microseconds = nanoseconds ? fraction / 1000 : fraction;
        frame.capturedLength = file.u32(at + 8);
        frame.originalLength = file.u32(at + 12);
        frame.linkType = linkType;
        // The length is checked before the data it claims, so an oversized length is reported as
        // invalid rather than as truncation.
        if (!checkFrameLength(index, frame.capturedLength)) return;
        at += 16;
        if (!file.has(at, frame.capturedLength)) {
            setFault(index, format("truncated dump file; tried to read %u captured bytes, only got %llu",
                                   frame.capturedLength, static_cast<unsigned long long>(file.left(at))));
            return;
        }
        // The offset fits in 32 bits because indexCapture refused files above kLargestCapture.
        frame.offset = static_cast<uint32_t>(at);
        at += frame.capturedLength;
        index.frames.push_back(frame);
    }
}

struct Interface {
    uint32_t linkType = 0;
    uint32_t snapLength = 0;
    // The default of 10^6, microseconds, holds for an interface with no resolution option.
    uint64_t unitsPerSecond = 1000000;  // a power of 10, or of 2 when binaryShift is not -1
    int binaryShift = -1;               // unitsPerSecond is 2^binaryShift
    int64_t offsetSeconds = 0;
};

// Reads an interface's time resolution and offset from its options; other options are skipped.
bool readInterfaceOptions(const FileBytes& file, uint64_t at, uint64_t end, Interface& interface, std::string& problem) {
    // Each option is a 16-bit code and a 16-bit length followed by a value padded to 4 bytes; code
    // 0 ends the list, as does a remainder too short for an option header.
    while (at + 4 <= end) {
        const uint16_t code = file.u16(at);
        const uint16_t length = file.u16(at + 2);
        at += 4;
        if (code == 0) break;
        // The length is compared with the bytes left after the option header, so a value cannot
        // reach past the block.
        if (length > end - at) {
            problem = "an interface option runs past its block";
            return false;
        }
        // For code 9 the high bit picks a power of two; for example, 6 means 10^6 units per second
        // and 0x89 means 2^9 = 512.
        if (code == 9 && length >= 1) {
            const uint8_t resolution = file.bytes[at];
            const unsigned exponent = resolution & 0x7F;
            if (resolution & 0x80) {
                // Exponents up to 63 keep 1 << exponent within 64 bits.
                if (exponent > 63) {
                    problem = format("time resolution 2^-%u is not supported", exponent);
                    return false;
                }
                interface.unitsPerSecond = uint64_t{1} << exponent;
                interface.binaryShift = static_cast<int>(exponent);
            } else {
                // 10^19 still fits in 64 bits, but 10^20 would not.
                if (exponent > 19) {
                    problem = format("time resolution 10^-%u is not supported", exponent);
                    return false;
                }
                interface.unitsPerSecond = 1;
                interface.binaryShift = -1;
                for (unsigned i = 0; i < exponent; ++i) interface.unitsPerSecond *= 10;
            }
        } else if (code == 14 && length >= 8) {
            const uint64_t low = file.u32(at);
            const uint64_t high = file.u32(at + 4);
            // Code 14 is a 64-bit second offset; in a swapped file the first 32-bit word read is
            // the high half.
            interface.offsetSeconds = static_cast<int64_t>(file.swapped ? (low << 32 | high) : (high << 32 | low));
        }
        // The value is padded up to a multiple of 4; for example, length 5 advances 8 bytes.
        at += (uint64_t{length} + 3) & ~uint64_t{3};
    }
    return true;
}

// fraction * 10^6 / 2^shift, rounded down, for a fraction below 2^shift: the product needs
// up to 84 bits, so it is carried in two words (32-bit builds have no wider integer).
uint32_t binaryFractionToMicroseconds(uint64_t fraction, unsigned shift) {
    // Each 32-bit half times 10^6 (below 2^20) stays below 2^52, so neither product overflows.
    const uint64_t low = (fraction & 0xFFFFFFFF) * 1000000;  // below 2^52
    const uint64_t high = (fraction >> 32) * 1000000;        // below 2^52
    const uint64_t productLow = low + (high << 32);
    // high's upper bits go to the upper word, plus a carry when the low sum wrapped around.
    const uint64_t productHigh = (high >> 32) + (productLow < low ? 1 : 0);
    // A shift of 0 is taken apart because a shift by 64 is undefined; the fraction is then always
    // 0.
    if (shift == 0) return static_cast<uint32_t>(productLow);
    if (shift >= 64) return static_cast<uint32_t>(productHigh >> (shift - 64));
    // This is a 128-bit right shift; for example, fraction 256 with shift 9 gives 256000000 >> 9 =
    // 500000 microseconds.
    return static_cast<uint32_t>(productHigh << (64 - shift) | productLow >> shift);
}

void setTime(IndexedFrame& frame, const Interface& interface, uint32_t high, uint32_t low) {
    // The stamp arrives as two 32-bit words, high word first.
    const uint64_t stamp = uint64_t{high} << 32 | low;
    frame.seconds = static_cast<int64_t>(stamp / interface.unitsPerSecond) + interface.offsetSeconds;
    const uint64_t fraction = stamp % interface.unitsPerSecond;
    // Binary resolutions go through the exact two-word division. Decimal ones divide or multiply
    // by a power of ten; for example, nanoseconds divide by 1000, and units of 1000 multiply by
    // 1000.
    if (interface.binaryShift >= 0) {
        frame.microseconds = binaryFractionToMicroseconds(fraction, static_cast<unsigned>(interface.binaryShift));
    } else if (interface.unitsPerSecond >= 1000000) {
        frame.microseconds = static_cast<uint32_t>(fraction / (interface.unitsPerSecond / 1000000));
    } else {
        frame.microseconds = static_cast<uint32_t>(fraction * (1000000 / interface.unitsPerSecond));
    }
}

void readPcapng(FileBytes file, CaptureIndex& index) {
    // As for siftcap, a file is a capture once its first interface is described: a fault
    // before that means the file is not one.
    bool described = false;
    // The prefix depends on whether an interface has been seen yet.
    auto fail = [&](const std::string& what) {
        if (described) {
            setFault(index, what);
        } else {
            index.fault = "not a pcap or pcapng capture: " + what;
        }
    };
    std::vector<Interface> interfaces;
    uint64_t at = 0;
    while (at < file.bytes.size()) {
        if (!file.has(at, 12)) {
            fail(format("truncated dump file; tried to read 12 block header bytes, only got %llu",
                        static_cast<unsigned long long>(file.left(at))));
            return;
        }
        // A section names its own byte order, so swapped is set here before the type and length
        // are read.
        if (file.le32(at) == kPcapngSection) {
            // Each section names its own byte order, so it is read before the block's length.
            const uint32_t order = file.le32(at + 8);
            if (order == kPcapngByteOrder) {
                file.swapped = false;
            } else if (order == swap32(kPcapngByteOrder)) {
                file.swapped = true;
            } else {
                // If the first block has no valid byte-order magic, the file is not a pcapng
                // capture at all.
                fail(at == 0 ? "unknown file format" : "a section header has no valid byte-order magic");
                return;
            }
        }
        const uint32_t type = file.u32(at);
        const uint32_t length = file.u32(at + 4);
        // A block holds at least the type, the length and the trailing length copy, 12 bytes in
        // all, and its length is a multiple of 4.
        if (length < 12 || length % 4 != 0) {
            fail(format("block length %u is not valid", length));
            return;
        }
        if (!file.has(at, length)) {
            fail(format("truncated dump file; tried to read %u bytes of a block, only got %llu", length,
                        static_cast<unsigned long long>(file.left(at))));
            return;
        }
        const uint64_t body = at + 8;
        // The body leaves out the 8-byte header and the 4-byte trailing length.
        const uint64_t bodyLength = length - 12;
        if (type == kPcapngSection) {
            // A section body needs 16 bytes: the byte-order magic, the major and minor versions,
            // and a 64-bit section length.
            if (bodyLength < 16) {
                fail("a section header block is too short");
                return;
            }
            const uint16_t major = file.u16(body + 4);
            if (major != 1) {
                fail(format("pcapng version %u is not supported", major));
                return;
            }
            // Interface numbers count from 0 again in each section, so interfaces from an earlier
            // section cannot be named.
            interfaces.clear();  // interface numbers count from 0 again in each section
        } else if (type == 1) {
            if (bodyLength < 8) {
                fail("an interface description block is too short");
                return;
            }
            Interface interface;
            // The link type is 16 bits and is followed by 16 reserved bits, then the 32-bit snap
            // length at +4.
            interface.linkType = file.u16(body);
            interface.snapLength = file.u32(body + 4);
            std::string problem;
            // Options run from after the snap length to the end of the body.
            if (!readInterfaceOptions(file, body + 8, body + bodyLength, interface, problem)) {
                fail(problem);
                return;
            }
            interfaces.push_back(interface);
            described = true;
            index.format = CaptureFormat::kPcapng;
        } else if (type == 6 || type == 2 || type == 3) {
            if (interfaces.empty()) {
                fail("a packet block comes before any interface description");
                return;
            }
            IndexedFrame frame;
            const Interface* interface = nullptr;
            uint64_t data = 0;
            if (type == 3) {
                if (bodyLength < 4) {
                    fail("a simple packet block is too short");
                    return;
                }
                // A simple packet block always belongs to the first interface and carries no time,
                // so none is set.
                interface = &interfaces.front();
                frame.originalLength = file.u32(body);
                // The captured length is the smallest of the original length, the bytes after the
                // length word and a nonzero snap length; for example, original 1514, room 1516 and
                // snap 96 give 96.
                uint64_t captured = std::min<uint64_t>(frame.originalLength, bodyLength - 4);
                if (interface->snapLength != 0) captured = std::min<uint64_t>(captured, interface->snapLength);
                frame.capturedLength = static_cast<uint32_t>(captured);
                data = body + 4;
            } else {
                if (bodyLength < 20) {
                    fail("a packet block is too short");
                    return;
                }
                // Enhanced blocks hold a 32-bit interface id; the older blocks hold a 16-bit id.
                const uint32_t id = type == 6 ? file.u32(body) : file.u16(body);
                if (id >= interfaces.size()) {
                    fail(format("a packet block names interface %u, which is not described", id));
                    return;
                }
                interface = &interfaces[id];
                setTime(frame, *interface, file.u32(body + 4), file.u32(body + 8));
                frame.capturedLength = file.u32(body + 12);
                frame.originalLength = file.u32(body + 16);
                data = body + 20;
                // The stated captured length may not exceed the data the block actually holds.
                if (frame.capturedLength > bodyLength - 20) {
                    fail(format("a packet block holds %llu bytes of data, not the %u it says",
                                static_cast<unsigned long long>(bodyLength - 20), frame.capturedLength));
                    return;
                }
            }
            if (!checkFrameLength(index, frame.capturedLength)) return;
            frame.linkType = interface->linkType;
            frame.offset = static_cast<uint32_t>(data);
            index.frames.push_back(frame);
        }
        // Unknown block types are skipped by their length, like the ones read above.
        at += length;
    }
    // A file that ends without any interface description is not taken as a capture.
    if (!described) fail("the capture has no interface description block");
}

}  // namespace

CaptureIndex indexCapture(std::span<const uint8_t> bytes) {
    CaptureIndex index;
    if (bytes.size() > kLargestCapture) {
        index.fault = "not a pcap or pcapng capture: the file is larger than 4 GiB";
        return index;
    }
    FileBytes file{bytes};
    // Fewer than 4 bytes cannot hold any magic.
    if (!file.has(0, 4)) {
        index.fault = format("not a pcap or pcapng capture: truncated dump file; tried to read 4 file header bytes, only got %zu",
                             bytes.size());
        return index;
    }
    const uint32_t magic = file.le32(0);
    // The section magic reads the same in either byte order, so one compare covers both.
    if (magic == kPcapngSection) {
        readPcapng(file, index);
    } else if (magic == kPcapMicro || magic == kPcapNano) {
        readPcap(file, index, magic == kPcapNano);
    } else if (magic == swap32(kPcapMicro) || magic == swap32(kPcapNano)) {
        // swapped is set before readPcap, so every u16 and u32 read there is byte-swapped.
        file.swapped = true;
        readPcap(file, index, magic == swap32(kPcapNano));
    } else {
        index.fault = "not a pcap or pcapng capture: unknown file format";
    }
    return index;
}

}  // namespace netsift::web
