// Object identifiers: the encoded form (display type 10), with the usual prefixes of the
// 1.3.6.1 tree abbreviated, and bare runs of subidentifiers (display type 11).
#include "base/text_format.h"
#include "render/composite_renderers.h"

namespace netsift {

namespace {
// Writes the abbreviation of a field that starts with 2B 06 01 (the arcs 1.3.6.1) and
// returns where its subidentifiers continue.
int appendInternetPrefix(LineText& text, const FieldBytes& bytes) {
    const bool hasFourth = bytes.length >= 4;
    const bool hasFifth = bytes.length >= 5;
    switch (hasFourth ? bytes.at(3) : -1) {
        case 0x02:
            if (hasFifth && bytes.at(4) == 0x01) {
                text.append("mib2");
                return 5;
            }
            text.append("mgmt");
            return 4;
        case 0x03: text.append("exp"); return 4;
        case 0x04: text.append("prv"); return 4;
        default: text.append("inet"); return 3;
    }
}

// A subidentifier whose last byte in the field still has its top bit set (a cut or
// malformed identifier) is shown with the bits gathered so far; nothing past the field
// is read.
void appendSubidentifiers(LineText& text, const FieldBytes& bytes, int position) {
    while (position < bytes.length) {
        uint32_t value = 0;
        uint8_t byte;
        do {
            byte = bytes.at(position++);
            value = value * 128 + (byte & 0x7F);
        } while ((byte & 0x80) && position < bytes.length);
        text.push('.');
        appendUnsigned(text, value);
    }
}
}  // namespace

void renderObjectIdentifier(LineText& text, FieldBytes bytes, uint8_t displayType, uint8_t valueMask) {
    int position = 0;
    if ((displayType & kDisplayTypeBits) == kDisplayOid) {
        if (bytes.length >= 3 && bytes.at(0) == 0x2B && bytes.at(1) == 0x06 && bytes.at(2) == 0x01) {
            position = appendInternetPrefix(text, bytes);
        } else {
            // The first byte packs the first two arcs as 40 * x + y, split by plain division.
            const unsigned first = bytes.at(0) & valueMask;
            appendUnsigned(text, first / 40);
            text.push('.');
            appendUnsigned(text, first % 40);
            position = 1;
        }
    }
    appendSubidentifiers(text, bytes, position);
}

}  // namespace netsift
