// Fields that run past the decodable length: the bytes that are there, by display type
// only, whatever the record kind.
#include "render/field_call.h"

namespace netsift {

namespace {
constexpr int kCutBytesShown = 8;
constexpr int kCutCharsShown = 32;

int atMost(int count, int limit) { return count < limit ? count : limit; }
}  // namespace

void renderCutField(FieldCall& call) {
    const FieldBytes& bytes = call.bytes;
    const uint8_t mask = call.record.valueMask;
    LineText& text = call.text;

    switch (call.record.displayType & kDisplayTypeBits) {
        case kDisplayDotted:
            appendDottedDecimal(text, bytes, atMost(bytes.length, kCutBytesShown), mask);
            call.dropFinalDot = true;
            break;
        case kDisplayChars: appendShownChars(text, bytes, atMost(bytes.length, kCutCharsShown), mask); break;
        case kDisplayText:
            for (int i = 0; i < atMost(bytes.length, kCutCharsShown) && bytes.at(i) != 0; ++i)
                text.push(static_cast<char>(bytes.at(i)));
            break;
        case kDisplayHexChars:
        case kDisplayHexChars2:
            appendHexWithChars(text, bytes, mask, mask);  // the characters are masked only when cut
            break;
        case kDisplayOid: renderObjectIdentifier(text, bytes, call.record.displayType, mask); break;
        default:
            appendDottedHex(text, bytes, atMost(bytes.length, kCutBytesShown), mask);
            call.dropFinalDot = true;
            break;
    }
}

}  // namespace netsift
