// A frame's capture time and its text. Files can hold any stamp: the time keeps what the
// file says where it can, and a time no calendar date stands for gets a text that says so.
#pragma once

#include <cstdint>

namespace netsift::capture {

struct CaptureTime {
    int64_t seconds = 0;        // UTC seconds since 1970
    uint32_t microseconds = 0;  // within that second; 1000000 or more only when the file says so
    bool pastRange = false;     // later than 64-bit seconds reach (seconds then holds the largest)
};

// The time of a stamp's whole seconds plus an offset, without overflowing: a pcapng stamp
// counts seconds as an unsigned 64-bit number, its interface's offset as a signed one.
CaptureTime timeOfSeconds(uint64_t seconds, int64_t offset);

// Times from year 0000 to 9999 with a fraction below one second have a calendar date.
bool hasCalendarDate(const CaptureTime& time);

inline constexpr int kCaptureTimeTextSize = 48;

// "2026-12-13T18:39:58.123456Z" (UTC, microseconds); any other time as
// "out-of-range:SECONDS.MICROSECONDS", the seconds since 1970 and the fraction as the
// file gives them, so an odd stamp shows as what it is ("out-of-range:>9223372036854775807"
// past the 64-bit range).
void formatCaptureTime(const CaptureTime& time, char (&text)[kCaptureTimeTextSize]);

}  // namespace netsift::capture
