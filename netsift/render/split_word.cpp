// 16-bit little-endian words split into a 6-bit and a 10-bit number (display types 20
// to 23), as routing entries carry hop counts and costs.
#include "base/text_format.h"
#include "render/composite_renderers.h"

namespace netsift {

void renderSplitWord(LineText& text, FieldBytes bytes, unsigned type) {
    const unsigned word = bytes.at(0) | bytes.at(1) << 8;
    const unsigned high = word >> 10;
    const unsigned low = word & 0x3FF;
    switch (type) {
        case kDisplaySplitWord:
            appendUnsigned(text, high);
            text.push('.');
            appendUnsigned(text, low);
            break;
        case kDisplaySplitLow:
        case kDisplaySplitLow2: appendUnsigned(text, low); break;
        case kDisplayHopsCost: text.appendf("hops: %2u;  cost: %u", high, low); break;
        default: break;
    }
}

}  // namespace netsift
