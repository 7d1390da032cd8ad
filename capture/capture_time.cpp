/*
 * Turns a stamp's whole seconds plus an interface offset into a CaptureTime, then that time into
 * text. timeOfSeconds does the 64-bit arithmetic without overflow and marks sums past INT64_MAX as
 * pastRange. formatCaptureTime writes an out-of-range form unless hasCalendarDate holds, and
 * otherwise builds the UTC text from floorDivide, civilFromDays and putDigits.
 */
#include "capture/capture_time.h"

#include <cinttypes>
#include <cstdio>

#include "base/civil_date.h"

namespace netsift::capture {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kFirstCalendarSecond = -62167219200;  // 0000-01-01T00:00:00Z
constexpr int64_t kLastCalendarSecond = 253402300799;   // 9999-12-31T23:59:59Z

// Division that rounds toward negative infinity. C++ truncates, so -1 / 86400 gives 0; since 0 is
// greater than -1, the result drops to -1, the day before the epoch.
int64_t floorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// Writes the low width decimal digits of value from right to left, zero-padded, and returns the
// position just after them.
char* putDigits(char* out, uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
    return out + width;
}

}  // namespace

CaptureTime timeOfSeconds(uint64_t seconds, int64_t offset) {
    CaptureTime time;
    uint64_t sum = 0;
    if (offset >= 0) {
        sum = seconds + static_cast<uint64_t>(offset);
        time.pastRange = sum < seconds;  // the sum wrapped
    } else {
        const uint64_t back = static_cast<uint64_t>(-(offset + 1)) + 1;  // |offset|, INT64_MIN included
        // The result is below zero. It is seconds - back, formed without going through unsigned:
        // seconds 5 with offset -10 gives back 10, and -(10 - 5 - 1) - 1 = -5.
        if (seconds < back) {
            time.seconds = -static_cast<int64_t>(back - seconds - 1) - 1;  // back - seconds is at most 2^63
            return time;
        }
        sum = seconds - back;
    }
    time.pastRange = time.pastRange || sum > static_cast<uint64_t>(INT64_MAX);
    time.seconds = time.pastRange ? INT64_MAX : static_cast<int64_t>(sum);
    return time;
}

bool hasCalendarDate(const CaptureTime& time) {
    return !time.pastRange && time.microseconds < 1000000 && time.seconds >= kFirstCalendarSecond &&
           time.seconds <= kLastCalendarSecond;
}

void formatCaptureTime(const CaptureTime& time, char (&text)[kCaptureTimeTextSize]) {
    if (time.pastRange) {
        std::snprintf(text, sizeof text, "out-of-range:>%" PRId64, time.seconds);
        return;
    }
    if (!hasCalendarDate(time)) {
        std::snprintf(text, sizeof text, "out-of-range:%" PRId64 ".%06" PRIu32, time.seconds, time.microseconds);
        return;
    }
    // Flooring keeps secondOfDay in 0..86399 for times before 1970: seconds -1 gives day -1 and
    // secondOfDay 86399, which prints as 23:59:59.
    const int64_t day = floorDivide(time.seconds, kSecondsPerDay);
    const int64_t secondOfDay = time.seconds - day * kSecondsPerDay;
    const CivilDate date = civilFromDays(day);
    char* out = text;
    out = putDigits(out, static_cast<uint64_t>(date.year), 4);
    *out++ = '-';
    out = putDigits(out, date.month, 2);
    *out++ = '-';
    out = putDigits(out, date.day, 2);
    *out++ = 'T';
    out = putDigits(out, static_cast<uint64_t>(secondOfDay / 3600), 2);
    *out++ = ':';
    out = putDigits(out, static_cast<uint64_t>(secondOfDay / 60 % 60), 2);
    *out++ = ':';
    out = putDigits(out, static_cast<uint64_t>(secondOfDay % 60), 2);
    *out++ = '.';
    out = putDigits(out, time.microseconds, 6);
    *out++ = 'Z';
    *out = '\0';
}

}  // namespace netsift::capture
