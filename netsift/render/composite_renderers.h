// The renderings of values that are more than bytes in a row, used by formatField after
// the line prefix: flag names, object identifiers, dates and times, counts of seconds,
// split words, NetBIOS names and escaped characters. Each appends to the line text.
#pragma once

#include <cstdint>

#include "base/frame_access.h"
#include "base/line_text.h"
#include "files/field_record.h"

namespace netsift {

// The bytes of one field. Reads stop at the field's end and at the frame's edges: a byte
// past the field's length, or outside the captured frame, reads as 0. Renderings that
// need a fixed number of bytes therefore see a short field padded with zero bytes.
struct FieldBytes {
    FrameView frame;
    int offset = 0;
    int length = 0;
    const uint8_t* whole = nullptr;  // all length bytes, when they lie inside the frame

    uint8_t at(int index) const { return index >= 0 && index < length ? frame.at(offset + index) : 0; }

    // The first count bytes (count at most length) as one block: the frame's own when the
    // field lies inside it, else spare (count bytes) filled as at() reads them.
    const uint8_t* read(int count, uint8_t* spare) const {
        if (whole) return whole;
        for (int i = 0; i < count; ++i) spare[i] = at(i);
        return spare;
    }
};

inline FieldBytes fieldBytesOf(FrameView frame, const FieldRecord& record, int length) {
    return FieldBytes{frame, record.frameOffset, length, frame.block(record.frameOffset, length)};
}

// Printable in the "C" locale, whatever locale the host has set.
constexpr bool isPrintableByte(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

// Record kind 12: the set bits of the first byte by name, from the list that the display
// type (1 to 6) selects. Any other display type renders nothing.
void renderFlagNames(LineText& text, const FieldRecord& record, uint8_t firstByte);

// Display type 10 (an encoded object identifier, with the 1.3.6.1 abbreviations) or 11
// (a bare run of subidentifiers, each after a dot).
void renderObjectIdentifier(LineText& text, FieldBytes bytes, uint8_t displayType, uint8_t valueMask);

// The text of a six-byte date and time (type 15), a packed date (18) or a packed time
// (19), composed in the calling thread's dateTimeText; null for an invalid type-15 value.
// Reads 6 bytes for type 15 and 2 otherwise.
const char* formatDateTime(const uint8_t* bytes, unsigned type);
// Display types 15 to 19, with the fallback of an invalid type-15 value to type 16.
void renderDateTime(LineText& text, FieldBytes bytes, unsigned type);

// Display types 27, 28 and 30. Returns false, having written nothing, when the count is
// to be shown as hexadecimal bytes instead (a zero or negative count).
bool renderSeconds(LineText& text, FieldBytes bytes, unsigned type);
// Appends the local date and time of a positive count of seconds since 1970-01-01 UTC.
// Returns false, having written nothing, when the count cannot be converted.
bool formatSeconds(LineText& destination, int32_t count);

// Display types 20 to 23: a little-endian word split into 6 and 10 bits.
void renderSplitWord(LineText& text, FieldBytes bytes, unsigned type);

// Display type 25: pairs of letters decoded into one character each.
void renderNetbiosName(LineText& text, FieldBytes bytes);

// Display type 26: printable bytes as they are, the others as <hh>.
void renderEscapedChars(LineText& text, FieldBytes bytes);

}  // namespace netsift
