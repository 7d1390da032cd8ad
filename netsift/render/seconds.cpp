// Counts of seconds shown as local date and time (display types 27, 28 and 30).
#include <ctime>

#include "render/composite_renderers.h"

namespace netsift {

namespace {
// Seconds from 1970-01-01 00:00:00 UTC to 2000-01-01 05:00:00 UTC: the epoch of the
// type-28 counts.
constexpr uint32_t kEpoch2000Offset = 946702800u;
constexpr uint32_t kNeverValue = 0x80000000u;

constexpr const char* weekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The one place where a count of seconds meets the host's time zone. The reentrant forms
// keep the result in the caller's storage instead of the library's shared one.
bool toLocalTime(std::time_t seconds, std::tm& local) {
#ifdef _WIN32
    return localtime_s(&local, &seconds) == 0;
#else
    return localtime_r(&seconds, &local) != nullptr;
#endif
}

uint32_t bigEndian32(const FieldBytes& b) {
    return uint32_t{b.at(0)} << 24 | uint32_t{b.at(1)} << 16 | uint32_t{b.at(2)} << 8 | b.at(3);
}
uint32_t littleEndian32(const FieldBytes& b) {
    return uint32_t{b.at(3)} << 24 | uint32_t{b.at(2)} << 16 | uint32_t{b.at(1)} << 8 | b.at(0);
}
}  // namespace

bool formatSeconds(LineText& destination, int32_t count) {
    std::tm local{};
    if (count <= 0 || !toLocalTime(static_cast<std::time_t>(count), local)) return false;
    if (local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 || local.tm_mon > 11) return false;
    destination.appendf("%s %s-%02d-%4d %02d:%02d:%02d", weekdayNames[local.tm_wday], monthNames[local.tm_mon],
                        local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return true;
}

bool renderSeconds(LineText& text, FieldBytes bytes, unsigned type) {
    uint32_t count = 0;
    switch (type) {
        case kDisplaySeconds31: count = bigEndian32(bytes) & 0x7FFFFFFFu; break;
        case kDisplaySeconds2000:
            count = bigEndian32(bytes);
            if (count == kNeverValue) {
                text.append("<never>");
                return true;
            }
            count += kEpoch2000Offset;
            break;
        case kDisplaySecondsLE: count = littleEndian32(bytes); break;
        default: return false;
    }
    // A zero count, and a count that is negative as a signed 32-bit number (which the
    // local-time conversion cannot take), are shown as the field's bytes instead.
    return formatSeconds(text, static_cast<int32_t>(count));
}

}  // namespace netsift
