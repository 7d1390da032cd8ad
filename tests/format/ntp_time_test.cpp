// NTP timestamps and short times (display types 33 and 34): calendar edges of era 0,
// fractions, the zero timestamp, fields of other lengths, and the same text whatever
// time zone the host is in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "format_fixture.h"

namespace netsift::testing {
namespace {

struct NtpCase {
    const char* label;
    uint8_t displayType;
    std::vector<uint8_t> bytes;
    std::string expected;
};

// Each field is sized to its bytes, and no decodable length is given, so no case is ever cut and
// every result must be 1.
class NtpTimeTest : public FormatFixture {
protected:
    void check(const std::vector<NtpCase>& cases) {
        for (const NtpCase& c : cases) {
            const Formatted out = format(makeRecord(c.displayType, static_cast<uint8_t>(c.bytes.size())), c.bytes);
            EXPECT_EQ(out.result, 1) << c.label;
            EXPECT_EQ(out.value(), c.expected) << c.label;
        }
    }
};

TEST_F(NtpTimeTest, TimestampsAreUtcDatesOfEraZero) {
    check({
        {"the era's first second, a fraction below a nanosecond", 33, {0, 0, 0, 0, 0, 0, 0, 1},
         "1900-01-01 00:00:00.000000000 UTC"},
        {"one second in", 33, {0, 0, 0, 1, 0, 0, 0, 0}, "1900-01-01 00:00:01.000000000 UTC"},
        {"1900 is no leap year", 33, {0x00, 0x4D, 0xC8, 0x80, 0, 0, 0, 0}, "1900-03-01 00:00:00.000000000 UTC"},
        {"2000 is one", 33, {0xBC, 0x66, 0xDB, 0xFF, 0x80, 0, 0, 0}, "2000-02-29 23:59:59.500000000 UTC"},
        {"the Unix epoch", 33, {0x83, 0xAA, 0x7E, 0x80, 0, 0, 0, 0}, "1970-01-01 00:00:00.000000000 UTC"},
        {"nanoseconds of the fraction", 33, {0xEE, 0xC9, 0xDF, 0x6D, 0x1F, 0x9A, 0xDD, 0x38},
         "2026-12-14 03:22:21.123456789 UTC"},
        {"the fraction truncated, never carried into the second", 33, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "2036-02-07 06:28:15.999999999 UTC"},
        {"zero is not set", 33, {0, 0, 0, 0, 0, 0, 0, 0}, "0 (not set)"},
        {"another length shows its bytes", 33, {0xEE, 0xC9, 0xDF, 0x6D}, "EE.C9.DF.6D"},
    });
}

TEST_F(NtpTimeTest, ShortTimesBySize) {
    check({
        {"16.16 fraction", 34, {0x00, 0x00, 0x04, 0x00}, "0.015625 s"},
        {"16.16 whole and half", 34, {0x00, 0x01, 0x80, 0x00}, "1.5 s"},
        {"16.16 zero", 34, {0, 0, 0, 0}, "0 s"},
        {"16.16 smallest step rounds to microseconds", 34, {0, 0, 0, 1}, "0.000015 s"},
        {"16.16 largest", 34, {0xFF, 0xFF, 0xFF, 0xFF}, "65535.999985 s"},
        {"8.8 whole", 34, {0x14, 0x00}, "20 s"},
        {"8.8 half", 34, {0x01, 0x80}, "1.5 s"},
        {"8.8 smallest step", 34, {0x00, 0x01}, "0.003906 s"},
        {"8.8 rounded to microseconds", 34, {0x00, 0xFF}, "0.996094 s"},
        {"power of two, poll", 34, {0x0A}, "10 (1024 s)"},
        {"power of two, zero", 34, {0x00}, "0 (1 s)"},
        {"power of two, precision", 34, {0xEC}, "-20 (0.000000954 s)"},
        {"power of two, half", 34, {0xFF}, "-1 (0.5 s)"},
        {"power of two, a nanosecond once rounded", 34, {0xE2}, "-30 (0.000000001 s)"},
        {"power of two, below a nanosecond", 34, {0x80}, "-128 (< 0.000000001 s)"},
        {"power of two past 32 bits", 34, {0x7F}, "127 (2^127 s)"},
        {"another length shows its bytes", 34, {0x01, 0x02, 0x03}, "01.02.03"},
    });
}

TEST_F(NtpTimeTest, AFieldCutByTheFrameShowsTheBytesThatAreThere) {
    // The stamp needs 8 bytes but only 4 are decodable, so it is cut. It then shows hex, not a
    // date, and returns 0.
    const Formatted out = format(makeRecord(33, 8), {0xEE, 0xC9, 0xDF, 0x6D, 0x1F, 0x9A, 0xDD, 0x38}, 4);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.value(), "EE.C9.DF.6D");
    EXPECT_EQ(out.record.byteLength, 4);
}

// Restores the host's TZ when the test ends, whatever it asserted.
class TimeZoneOverride {
public:
    // tzset makes the C library's time functions see the new TZ at once.
    explicit TimeZoneOverride(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneOverride() {
        // If TZ was unset before, it is removed again rather than set to an empty value.
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty when the host had no TZ set.
    std::optional<std::string> saved_;
};

TEST_F(NtpTimeTest, TheTextIsTheSameInEveryTimeZone) {
    const std::vector<uint8_t> stamp = {0xEE, 0xC9, 0xDF, 0x6D, 0x1F, 0x9A, 0xDD, 0x38};
    // In POSIX TZ syntax, "XST-13" is 13 hours ahead of UTC and "YST+11" is 11 hours behind, so a
    // conversion that used local time would shift the date.
    for (const char* zone : {"UTC0", "XST-13", "YST+11"}) {
        TimeZoneOverride override(zone);
        EXPECT_EQ(format(makeRecord(33, 8), stamp).value(), "2026-12-14 03:22:21.123456789 UTC") << zone;
    }
}

}  // namespace
}  // namespace netsift::testing
