// The field record and the template entry: the 26-byte record of PROTOCOL.PTC's
// templates, copied as it is into a decode's field list, and its vocabulary.
#pragma once

#include <cstdint>

namespace netsift {

#pragma pack(push, 1)
// One field, layer title or banner, 26 bytes, the same in PROTOCOL.PTC and in the list.
struct FieldRecord {
    char fieldName[15];     // NUL-padded; lines show at most 14 characters
    uint8_t layerIndex;     // entry of layerShortNames (and layerTitles for title records)
    uint8_t visibility;     // bits 0-2: detail levels shown at; 0x08: named by an extension
                            // table; 0x10: needs one byte of data; bits 5-6: the record's
                            // role in a frame's one-line summary
    int16_t frameOffset;    // first byte of the field in the frame
    uint8_t byteLength;
    uint8_t displayType;    // bits 0-6: DisplayType; 0x80: the value is named by nameTableNo
    uint8_t recordKind;     // RecordKind
    uint8_t nameTableNo;    // name table (below 142) or selector (142-255); with 0x08 in
                            // visibility, an extension table
    uint8_t bitRange;       // high nibble: first bit shown (0 = MSB); low nibble: bits shown
    uint8_t valueMask;      // ANDed with value bytes before they are shown
    uint8_t repeatCount;    // shown again and again, byteLength apart
};

struct TemplateEntry {
    uint8_t recordCount;
    const FieldRecord* records;
};
#pragma pack(pop)

static_assert(sizeof(FieldRecord) == 26, "FieldRecord is a 26-byte file record");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TemplateEntry) == 5, "TemplateEntry is a count byte and a 32-bit reference");
#endif

constexpr uint8_t kVisibilityLevels = 0x07;
// The value is named by the extension table numbered nameTableNo (see
// name_extension_format.h) instead of the directory's table of that number.
constexpr uint8_t kVisibilityExtensionNames = 0x08;
constexpr uint8_t kVisibilityNeedsData = 0x10;
// The record's role in a frame's one-line summary (bits 5-6); the detail levels ignore it.
constexpr uint8_t kVisibilityRoleMask = 0x60;
constexpr uint8_t kRoleSummary = 0x20;      // one of the facts the summary line shows
constexpr uint8_t kRoleSource = 0x40;       // the frame's source address, or port in a transport layer
constexpr uint8_t kRoleDestination = 0x60;  // its destination address or port
constexpr uint8_t kDisplayNamed = 0x80;
constexpr uint8_t kDisplayTypeBits = 0x7F;

enum DisplayType : uint8_t {
    kDisplayNumber = 0,         // unsigned, big-endian
    kDisplayNumberLE = 1,       // unsigned, little-endian
    kDisplayDotted = 2,         // "%1u." per byte
    kDisplayHex = 3,            // "%02X." per byte
    kDisplayHexReversed = 4,    // "%02X." per byte, last to first
    kDisplayBits = 5,           // bit diagram of the first byte
    kDisplayChars = 6,          // printable characters, "." for others
    kDisplayText = 7,           // text of up to 32 characters
    kDisplayHexChars = 8,       // hexadecimal, then characters at column 45
    kDisplaySeparator = 9,      // nothing after the name
    kDisplayOid = 10,           // encoded object identifier
    kDisplayOidSuffix = 11,     // run of subidentifiers
    kDisplayDate6 = 15,         // six-byte date and time
    kDisplayDateTime = 16,      // packed date, packed time
    kDisplayTimeDate = 17,      // packed time, packed date
    kDisplayPackedDate = 18,
    kDisplayPackedTime = 19,
    kDisplaySplitWord = 20,     // "%u.%u" of the 6-bit and 10-bit parts
    kDisplaySplitLow = 21,      // the 10-bit part
    kDisplayHopsCost = 22,
    kDisplaySplitLow2 = 23,
    kDisplayHexChars2 = 24,
    kDisplayNetbios = 25,
    kDisplayEscaped = 26,
    kDisplaySeconds31 = 27,     // big-endian count of seconds, top bit cleared
    kDisplaySeconds2000 = 28,   // big-endian count of seconds since 2000-01-01 05:00 UTC
    kDisplayNumber2 = 29,       // as kDisplayNumber
    kDisplaySecondsLE = 30,     // little-endian count of seconds
    kDisplayIpv6 = 31,          // IPv6 address, RFC 5952 text
    kDisplayDnsName = 32,       // DNS-encoded name, pointers followed from its message's start
    kDisplayNtpTime = 33,       // 8-byte NTP timestamp as a UTC date
    kDisplayNtpShort = 34,      // NTP short time: 16.16 or 8.8 seconds, or a power of two
    kDisplayDecimalText = 35,   // a number in ASCII digits, "<" before it allowed (syslog)
    kDisplayNumber64 = 36,      // unsigned, big-endian, up to 64 bits (the last 8 bytes)
};

// A DNS name record keeps its distance back to the start of its message in the two bytes
// that only named and bit displays use.
inline uint16_t nameDistance(const FieldRecord& record) {
    return static_cast<uint16_t>(record.nameTableNo | record.bitRange << 8);
}
inline void setNameDistance(FieldRecord& record, uint16_t distance) {
    record.nameTableNo = static_cast<uint8_t>(distance);
    record.bitRange = static_cast<uint8_t>(distance >> 8);
}

enum RecordKind : uint8_t {
    kKindField = 0,
    kKindHighNibble = 2,        // "%u" of the high nibble
    kKindHeaderLength = 3,      // low nibble in 32-bit words and bytes
    kKindFragmentOffset = 4,    // 13-bit number
    kKindDataOffset = 5,        // high nibble in 32-bit words and bytes
    kKindStatusZeroOk = 10,     // little-endian number, "OK" when 0
    kKindStatusNonzeroOk = 11,  // little-endian number, "OK" when not 0
    kKindFlagNames = 12,        // flag-name diagram of the first byte
    kKindBits5to2 = 13,
    kKindTenBit = 14,
    kKindFragmentBytes = 15,    // 13-bit fragment offset times 8, "N bytes"
    kKindBitField = 16,         // bits selected by bitRange across up to 4 bytes
    kKindPayload = 254,         // shown only as the last record, with showPayload
    kKindLayerTitle = 255,
};

constexpr unsigned kTemplateCount = 433;
constexpr unsigned kFieldListCapacity = 50000 / sizeof(FieldRecord);  // 1923

}  // namespace netsift
