// The working state of one formatField call and the steps that share it: naming the
// value, rendering a complete field by display type, rendering a cut field.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/line_text.h"
#include "base/text_format.h"
#include "render/composite_renderers.h"
#include "render/field_formatter.h"
#include "files/field_record.h"

namespace netsift {

struct FieldCall {
    const RenderScope& scope;
    FieldRecord& record;
    FieldBytes bytes;  // the field's bytes, as many as the record's byteLength
    LineText& text;
    const char* valueName = nullptr;
    bool dropFinalDot = false;
    char ownName[9] = {};  // a value name that the call composes itself (bit diagrams)
};

// Sets valueName by the record's nameTableNo (the field is complete and named).
void chooseValueName(FieldCall& call);

// Record kinds 0 and 254: the value by its display type, after the prefix.
void renderByDisplayType(FieldCall& call);

// A field that runs past the decodable length, over the available bytes only.
void renderCutField(FieldCall& call);

// Each of the first count bytes, ANDed with mask, written by writeByte (which returns
// where it stopped) and followed by a dot. Composed a few bytes at a time so that the
// line takes one append per chunk rather than several per byte.
template <typename WriteByte>
inline void appendDottedBytes(LineText& text, const FieldBytes& bytes, int count, uint8_t mask, WriteByte writeByte) {
    constexpr int kChunkBytes = 16;
    uint8_t spare[255];
    const uint8_t* block = bytes.read(count, spare);
    char chunk[4 * kChunkBytes];
    for (int i = 0; i < count;) {
        char* out = chunk;
        for (const int stop = count - i < kChunkBytes ? count : i + kChunkBytes; i < stop; ++i) {
            out = writeByte(out, static_cast<uint8_t>(block[i] & mask));
            *out++ = '.';
        }
        text.append({chunk, static_cast<std::size_t>(out - chunk)});
    }
}

// "%02X." for each of the first count bytes, each ANDed with mask.
inline void appendDottedHex(LineText& text, const FieldBytes& bytes, int count, uint8_t mask) {
    appendDottedBytes(text, bytes, count, mask, [](char* out, uint8_t value) {
        std::memcpy(out, kDigitTables.upper[value], 2);
        return out + 2;
    });
}

// "%1u." for each of the first count bytes, each ANDed with mask.
inline void appendDottedDecimal(LineText& text, const FieldBytes& bytes, int count, uint8_t mask) {
    appendDottedBytes(text, bytes, count, mask, [](char* out, uint8_t value) {
        if (value >= 100) {
            *out++ = static_cast<char>('0' + value / 100);
            std::memcpy(out, kDigitTables.decimal[value % 100], 2);
            return out + 2;
        }
        if (value >= 10) {
            std::memcpy(out, kDigitTables.decimal[value], 2);
            return out + 2;
        }
        *out++ = static_cast<char>('0' + value);
        return out;
    });
}

// The first count bytes as characters, each ANDed with mask, "." for the unprintable.
inline void appendShownChars(LineText& text, const FieldBytes& bytes, int count, uint8_t mask) {
    uint8_t spare[255];
    const uint8_t* block = bytes.read(count, spare);
    char shown[255];
    for (int i = 0; i < count; ++i) {
        const uint8_t byte = block[i] & mask;
        shown[i] = isPrintableByte(byte) ? static_cast<char>(byte) : '.';
    }
    text.append({shown, static_cast<std::size_t>(count)});
}

// Hexadecimal bytes joined by dots, then from column 45 on the bytes as characters (each
// ANDed with charMask first). Used for display types 8 and 24, complete or cut.
void appendHexWithChars(LineText& text, const FieldBytes& bytes, uint8_t hexMask, uint8_t charMask);

}  // namespace netsift
