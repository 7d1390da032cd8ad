// Dates and times: the six-byte form (year since 1900, month, day, hour, minute,
// second) and the packed 16-bit date and time words (year since 1980).
#include <array>

#include "render/composite_renderers.h"

namespace netsift {

namespace {
// The last result of formatDateTime on this thread; each call overwrites it. One per
// thread, so that decoders on different threads never share it.
thread_local char dateTimeText[22];

const char* sixByteDateTime(const uint8_t* b, LineText& out) {
    bool allSet = true, allClear = true;
    for (int i = 0; i < 6; ++i) {
        allSet = allSet && b[i] == 0xFF;
        allClear = allClear && b[i] == 0x00;
    }
    if (allSet) out.append("[as soon as possible]");
    else if (allClear) out.append("[any time]");
    else if (b[1] > 12 || b[2] > 31 || b[3] > 23 || b[4] > 59 || b[5] > 59) return nullptr;
    else out.appendf("%u-%u-%u %02u:%02u:%02u", b[1], b[2], b[0] + 1900u, b[3], b[4], b[5]);
    return out.c_str();
}

uint16_t bigEndianWord(const uint8_t* b) { return static_cast<uint16_t>(b[0] << 8 | b[1]); }
}  // namespace

const char* formatDateTime(const uint8_t* bytes, unsigned type) {
    LineText out(dateTimeText, sizeof dateTimeText);
    switch (type) {
        case kDisplayDate6: return sixByteDateTime(bytes, out);
        case kDisplayPackedDate: {
            const unsigned word = bigEndianWord(bytes);
            out.appendf("%u-%u-%u", (word >> 5) & 0x0F, word & 0x1F, (word >> 9) + 1980u);
            return out.c_str();
        }
        case kDisplayPackedTime: {
            const unsigned word = bigEndianWord(bytes);
            out.appendf("%02u:%02u:%02u ", word >> 11, (word >> 5) & 0x3F, (word & 0x1F) * 2);
            return out.c_str();
        }
        default: return nullptr;
    }
}

void renderDateTime(LineText& text, FieldBytes bytes, unsigned type) {
    std::array<uint8_t, 6> b{};
    for (int i = 0; i < 6; ++i) b[i] = bytes.at(i);

    // Packed date and time words, in the order that the display type gives.
    auto appendDateThenTime = [&](const uint8_t* date, const uint8_t* time) {
        text.appendf("%s", formatDateTime(date, kDisplayPackedDate));
        text.appendf(" %s", formatDateTime(time, kDisplayPackedTime));
    };
    switch (type) {
        case kDisplayDate6:
            if (const char* sixByte = formatDateTime(b.data(), kDisplayDate6)) text.append(sixByte);
            else appendDateThenTime(&b[0], &b[2]);  // an invalid value shows as type 16
            break;
        case kDisplayDateTime: appendDateThenTime(&b[0], &b[2]); break;
        case kDisplayTimeDate: appendDateThenTime(&b[2], &b[0]); break;
        case kDisplayPackedDate: text.append(formatDateTime(&b[0], kDisplayPackedDate)); break;
        case kDisplayPackedTime: text.append(formatDateTime(&b[0], kDisplayPackedTime)); break;
        default: break;
    }
}

}  // namespace netsift
