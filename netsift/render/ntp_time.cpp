// NTP's own time formats (display types 33 and 34). Dates are worked out by arithmetic
// on the count itself, never through the C library's time functions: the text must not
// depend on the host's time zone or on the width of its time_t.
#include <cstdint>

#include "base/civil_date.h"
#include "base/text_format.h"
#include "render/extended_renderers.h"

namespace netsift {

namespace {
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kDaysFrom1900To1970 = 25567;

uint32_t bigEndian(const FieldBytes& bytes, int at, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | bytes.at(at + i);
    return value;
}

// A fraction of a second, already scaled to the given number of decimal digits, with
// its trailing zeros left out (nothing at all for 0).
void appendDecimals(LineText& text, uint64_t scaled, int digits) {
    if (scaled == 0) return;
    char decimals[20];
    for (int i = digits - 1; i >= 0; --i) {
        decimals[i] = static_cast<char>('0' + scaled % 10);
        scaled /= 10;
    }
    int shown = digits;
    while (shown > 0 && decimals[shown - 1] == '0') --shown;
    text.push('.');
    text.append({decimals, static_cast<std::size_t>(shown)});
}

// An unsigned fixed-point count of seconds with fractionBits bits after the point,
// rounded to microseconds as the protocols' own tools show them.
void appendFixedSeconds(LineText& text, uint32_t value, int fractionBits) {
    const uint64_t micro = (uint64_t{value} * 1000000 + (uint64_t{1} << (fractionBits - 1))) >> fractionBits;
    appendUnsigned(text, static_cast<unsigned>(micro / 1000000));
    appendDecimals(text, micro % 1000000, 6);
    text.append(" s");
}

// A signed power of two seconds (NTP's poll interval and precision): the exponent, then
// the seconds it stands for, whole or to the nanosecond.
void appendPowerOfTwo(LineText& text, int exponent) {
    text.appendf("%d (", exponent);
    if (exponent >= 0 && exponent < 32) {
        appendUnsigned(text, 1u << exponent);
    } else if (exponent >= 32) {
        text.appendf("2^%d", exponent);
    } else if (exponent >= -30) {
        const uint64_t nanoseconds = (uint64_t{1000000000} + (uint64_t{1} << (-exponent - 1))) >> -exponent;
        text.push('0');
        appendDecimals(text, nanoseconds, 9);
    } else {
        text.append("< 0.000000001");
    }
    text.append(" s)");
}
}  // namespace

void renderNtpTimestamp(FieldCall& call) {
    const FieldBytes& bytes = call.bytes;
    LineText& text = call.text;
    if (bytes.length != 8) {
        appendDottedHex(text, bytes, bytes.length, 0xFF);
        call.dropFinalDot = true;
        return;
    }
    const uint32_t seconds = bigEndian(bytes, 0, 4);
    const uint32_t fraction = bigEndian(bytes, 4, 4);
    if (seconds == 0 && fraction == 0) {
        text.append("0 (not set)");
        return;
    }
    // Era 0 only: a count that wrapped after 2036-02-07 reads as a date from 1900 on.
    const int64_t days = int64_t{seconds} / kSecondsPerDay - kDaysFrom1900To1970;
    const int64_t secondOfDay = int64_t{seconds} % kSecondsPerDay;
    const CivilDate date = civilFromDays(days);
    // Truncated, not rounded: a rounded fraction could carry into the next second.
    const uint64_t nanoseconds = (uint64_t{fraction} * 1000000000) >> 32;
    text.appendf("%04lld-%02u-%02u %02u:%02u:%02u.%09u UTC", static_cast<long long>(date.year), date.month, date.day,
                 static_cast<unsigned>(secondOfDay / 3600), static_cast<unsigned>(secondOfDay / 60 % 60),
                 static_cast<unsigned>(secondOfDay % 60), static_cast<unsigned>(nanoseconds));
}

void renderNtpShort(FieldCall& call) {
    const FieldBytes& bytes = call.bytes;
    LineText& text = call.text;
    switch (bytes.length) {
        case 1: appendPowerOfTwo(text, static_cast<int8_t>(bytes.at(0))); break;
        case 2: appendFixedSeconds(text, bigEndian(bytes, 0, 2), 8); break;
        case 4: appendFixedSeconds(text, bigEndian(bytes, 0, 4), 16); break;
        default:
            appendDottedHex(text, bytes, bytes.length, 0xFF);
            call.dropFinalDot = true;
            break;
    }
}

}  // namespace netsift
