// The line formatters must write exactly what the printf conversions they stand for
// write, cut at the buffer's end the same way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/text_format.h"

namespace netsift::testing {
namespace {

// What snprintf writes into a buffer of capacity bytes after the text already there.
std::string printed(std::size_t capacity, const std::string& before, const char* format, auto... values) {
    // Writes before first, cut to capacity - 1 characters, then appends the formatted values in
    // the room left; with capacity 1 both writes leave only the NUL. The capacity must not exceed
    // the 64-byte buffer.
    char buffer[64];
    std::snprintf(buffer, capacity, "%s", before.c_str());
    const std::size_t used = std::string(buffer).size();
    std::snprintf(buffer + used, capacity - used, format, values...);
    return buffer;
}

// Does the same two steps through a LineText over a buffer of the same capacity. The check that
// size() equals the length up to the NUL catches a size that also counts characters that were cut
// off.
template <typename Write>
std::string written(std::size_t capacity, const std::string& before, Write write) {
    char buffer[64];
    LineText text(buffer, capacity);
    text.append(before);
    write(text);
    EXPECT_EQ(text.size(), std::string(text.c_str()).size());
    return buffer;
}

// Capacities 1 to 6 cut inside before or inside the value. 12 still cuts the longest values after
// "ab", and 64 fits everything.
constexpr std::size_t kCapacities[] = {1, 2, 3, 4, 6, 12, 64};

// INT32_MIN and INT32_MAX test the sign and the widest values. Width 3 and zero-padded width 4 are
// compared to %3d and %04d, where a minus sign counts toward the width.
TEST(TextFormatTest, NumbersMatchTheirConversions) {
    const uint32_t unsignedValues[] = {0, 7, 10, 99, 255, 4095, 65535, 1000000, 4294967295u};
    const int32_t signedValues[] = {0, 5, -5, 42, -42, 999, 1000, -1000, 12345, -32768, 32767, INT32_MIN, INT32_MAX};
    for (std::size_t capacity : kCapacities) {
        for (const std::string before : {"", "ab"}) {
            SCOPED_TRACE("capacity " + std::to_string(capacity) + " after '" + before + "'");
            for (uint32_t value : unsignedValues)
                EXPECT_EQ(written(capacity, before, [&](LineText& t) { appendUnsigned(t, value); }),
                          printed(capacity, before, "%lu", static_cast<unsigned long>(value)));
            for (int32_t value : signedValues) {
                EXPECT_EQ(written(capacity, before, [&](LineText& t) { appendSigned(t, value); }), printed(capacity, before, "%d", value));
                EXPECT_EQ(written(capacity, before, [&](LineText& t) { appendSigned(t, value, 3); }), printed(capacity, before, "%3d", value));
                EXPECT_EQ(written(capacity, before, [&](LineText& t) { appendSigned(t, value, 4, '0'); }), printed(capacity, before, "%04d", value));
            }
        }
    }
}

// Checks all 256 byte values in upper and lower case, each written as exactly two digits after
// "x".
TEST(TextFormatTest, HexBytesMatchTheirConversions) {
    for (std::size_t capacity : kCapacities) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const auto value = static_cast<uint8_t>(byte);
            EXPECT_EQ(written(capacity, "x", [&](LineText& t) { appendHexByte(t, value); }), printed(capacity, "x", "%02X", byte));
            EXPECT_EQ(written(capacity, "x", [&](LineText& t) { appendHexByte(t, value, HexCase::lower); }),
                      printed(capacity, "x", "%02x", byte));
        }
    }
}

TEST(TextFormatTest, ColumnsMatchTheirConversion) {
    // A name may fill its bytes with no NUL: the column reads no further than its width.
    const char unterminated[5] = {'A', 'B', 'C', 'D', 'E'};
    char column[5];
    std::memset(column, ' ', sizeof column);
    writeColumn(column, unterminated, sizeof column);
    EXPECT_EQ(std::string(column, sizeof column), "ABCDE");

    for (const char* value : {"", "IP", "DATA", "TCPIP", "LONGER NAME"}) {
        char padded[8];
        std::memset(padded, ' ', sizeof padded);
        writeColumn(padded, value, 5);
        char expected[8];
        std::snprintf(expected, sizeof expected, "%-5.5s", value);
        EXPECT_EQ(std::string(padded, 5), expected) << value;
        EXPECT_EQ(std::string(padded + 5, 3), "   ") << "nothing is written past the column";
    }
}

}  // namespace
}  // namespace netsift::testing
