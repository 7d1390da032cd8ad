// IPv6 addresses in the text form of RFC 5952.
#include "base/text_format.h"
#include "render/extended_renderers.h"

namespace netsift {

namespace {
// Writes lower-case hex without leading zeros; the last digit is always written, so 0x0db8 gives
// "db8" and 0 gives "0".
void appendGroup(LineText& text, unsigned group) {
    static constexpr char kDigits[] = "0123456789abcdef";
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned digit = (group >> shift) & 0x0F;
        if (digit != 0 || started || shift == 0) {
            text.push(kDigits[digit]);
            started = true;
        }
    }
}
}  // namespace

void renderIpv6Address(LineText& text, const FieldBytes& bytes) {
    unsigned groups[8];
    for (int i = 0; i < 8; ++i) groups[i] = static_cast<unsigned>(bytes.at(2 * i) << 8 | bytes.at(2 * i + 1));

    int bestStart = -1, bestLength = 1;  // a single zero group is never shortened
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) { ++i; continue; }
        int end = i;
        while (end < 8 && groups[end] == 0) ++end;
        // Only a strictly longer run replaces the best, so of equal runs the first wins, and a
        // lone zero group never qualifies.
        if (end - i > bestLength) bestStart = i, bestLength = end - i;
        i = end;
    }
    // ::ffff:a.b.c.d, the IPv4-mapped form (the run of five zero groups is the longest).
    const bool mapped = bestStart == 0 && bestLength == 5 && groups[5] == 0xFFFF;
    // A mapped address prints six groups, the last being ffff, and then its last four bytes
    // dotted.
    const int groupsShown = mapped ? 6 : 8;
    for (int i = 0; i < groupsShown; ++i) {
        if (i == bestStart) {
            text.append("::");
            // Skipping to the run's last group lets the loop's increment land on the group after
            // the run.
            i += bestLength - 1;
            continue;
        }
        // No colon follows the "::", so 2001:db8:0:0:0:0:0:1 comes out as "2001:db8::1".
        if (i != 0 && text.back() != ':') text.push(':');
        appendGroup(text, groups[i]);
    }
    if (mapped) {
        text.push(':');
        for (int i = 12; i < 16; ++i) {
            appendUnsigned(text, bytes.at(i));
            if (i != 15) text.push('.');
        }
    }
}

}  // namespace netsift
