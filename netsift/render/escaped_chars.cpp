// Characters with the unprintable bytes escaped (display type 26), so that no byte of
// the field is dropped or shown ambiguously.
#include "base/text_format.h"
#include "render/composite_renderers.h"

namespace netsift {

void renderEscapedChars(LineText& text, FieldBytes bytes) {
    for (int i = 0; i < bytes.length; ++i) {
        const uint8_t byte = bytes.at(i);
        if (isPrintableByte(byte)) text.push(static_cast<char>(byte));
        else {
            text.push('<');
            appendHexByte(text, byte, HexCase::lower);
            text.push('>');
        }
    }
}

}  // namespace netsift
