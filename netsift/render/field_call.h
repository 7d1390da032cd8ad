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

// "%02X." for each of the first count bytes, each ANDed with mask. Composed a few bytes
// at a time so that the line takes one append per chunk rather than three per byte.
inline void appendDottedHex(LineText& text, const FieldBytes& bytes, int count, uint8_t mask) {
    constexpr int kChunkBytes = 16;
    char chunk[3 * kChunkBytes];
    for (int i = 0; i < count;) {
        std::size_t n = 0;
        for (const int stop = count - i < kChunkBytes ? count : i + kChunkBytes; i < stop; ++i, n += 3) {
            std::memcpy(chunk + n, kDigitTables.upper[bytes.at(i) & mask], 2);
            chunk[n + 2] = '.';
        }
        text.append({chunk, n});
    }
}

// Hexadecimal bytes joined by dots, then from column 45 on the bytes as characters (each
// ANDed with charMask first). Used for display types 8 and 24, complete or cut.
void appendHexWithChars(LineText& text, const FieldBytes& bytes, uint8_t hexMask, uint8_t charMask);

}  // namespace netsift
