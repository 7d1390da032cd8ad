// Encoded NetBIOS names (display type 25): each pair of letters carries one character,
// a nibble per letter counted from 'A'.
#include "base/text_format.h"
#include "render/composite_renderers.h"

namespace netsift {

void renderNetbiosName(LineText& text, FieldBytes bytes) {
    for (int pair = 0; pair < bytes.length / 2; ++pair) {
        const uint8_t high = bytes.at(2 * pair);
        const uint8_t low = bytes.at(2 * pair + 1);
        const auto character = static_cast<uint8_t>(high * 16 + (low & 0x3F) - 0x11);
        if (isPrintableByte(character)) text.push(static_cast<char>(character));
        else {
            text.push('<');
            appendHexByte(text, character, HexCase::lower);
            text.push('>');
        }
    }
}

}  // namespace netsift
