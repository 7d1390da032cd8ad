// DNS-encoded names (display type 32): labels joined by dots, compression pointers
// followed from the start of the name's message.
//
// A pointer is followed only when it leads to before the labels it ends, so every jump
// goes backwards and the walk ends; a name that breaks this, leaves the frame or uses a
// label type without a meaning says so where it stops instead of guessing.
#include "render/extended_renderers.h"

namespace netsift {

namespace {
constexpr int kMaxJumps = 128;
constexpr int kMaxNameCharacters = 255;
}  // namespace

void renderDnsName(FieldCall& call) {
    const FrameView frame = call.bytes.frame;
    LineText& text = call.text;
    const int base = call.record.frameOffset - nameDistance(call.record);
    int position = call.record.frameOffset;
    int sequenceStart = position;  // where the labels being read began
    int characters = 0;
    for (int jumps = 0;;) {
        if (!frame.contains(position)) {
            text.append("<cut>");
            return;
        }
        const uint8_t length = frame.at(position);
        if (length == 0) {
            if (characters == 0) text.append("<Root>");
            return;
        }
        if ((length & 0xC0) == 0xC0) {
            if (!frame.contains(position + 1)) {
                text.append("<cut>");
                return;
            }
            const int target = base + ((length & 0x3F) << 8 | frame.at(position + 1));
            if (!frame.contains(target)) {
                text.append("<cut>");
                return;
            }
            if (target >= sequenceStart || ++jumps > kMaxJumps) {
                text.append("<loop>");
                return;
            }
            position = sequenceStart = target;
            continue;
        }
        if (length & 0xC0) {
            text.append("<label type ");
            appendHexByte(text, length & 0xC0, HexCase::lower);
            text.push('>');
            return;
        }
        if (characters != 0) text.push('.');
        for (int i = 1; i <= length; ++i) {
            if (!frame.contains(position + i)) {
                text.append("<cut>");
                return;
            }
            const uint8_t byte = frame.at(position + i);
            if (isPrintableByte(byte)) {
                text.push(static_cast<char>(byte));
            } else {
                text.push('<');
                appendHexByte(text, byte, HexCase::lower);
                text.push('>');
            }
        }
        characters += length + 1;
        if (characters > kMaxNameCharacters) {
            text.append("<long>");
            return;
        }
        position += length + 1;
    }
}

}  // namespace netsift
