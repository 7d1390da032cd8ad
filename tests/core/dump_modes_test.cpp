// The hexadecimal and character dumps through decodePacket.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "support/decode_harness.h"

namespace netsift::testing {
namespace {

// Each test starts from a fresh process state, created in SetUp and released in TearDown.
class DumpModesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(globalVarsInit(), 1); }
    void TearDown() override { globalVarsDestroy(); }

    // The limit is cast to a byte for sizing the buffer, matching decodePacket, which uses only
    // the low byte. The 0x66 fill makes any byte the decode leaves alone visible in the records.
    std::vector<std::string> dump(const std::vector<uint8_t>& frame, uint8_t mode, uint16_t limit = 255, uint8_t width = 55) {
        buffer.assign(bufferBytesFor(static_cast<uint8_t>(limit), width), 0x66);
        request = sampleRequest(frame, buffer);
        request.mode = mode;
        request.lineLimit = limit;
        request.lineWidth = width;
        EXPECT_EQ(decodePacket(&request), 1);
        return storedTexts(request);
    }
    // Byte i of the frame is i mod 256, so every dumped value shows its own offset.
    static std::vector<uint8_t> counting(std::size_t n) {
        std::vector<uint8_t> frame(n);
        std::iota(frame.begin(), frame.end(), 0);
        return frame;
    }
    std::vector<uint8_t> buffer;
    DecodeRequest request{};
};

TEST_F(DumpModesTest, LineCountsFollowTheFrameLength) {
    struct Case {
        std::size_t length;
        uint8_t mode;
        std::size_t lines;
        std::string last;
    };
    const Case cases[] = {
        {1, NETSIFT_MODE_HEX, 1, "0000: 00"},
        {16, NETSIFT_MODE_HEX, 1, "0000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"},
        {17, NETSIFT_MODE_HEX, 2, "0016: 10"},
        {48, NETSIFT_MODE_CHARS, 1, "0000: ................................ !\"#$%&'()*+,-./"},
        {96, NETSIFT_MODE_CHARS, 2, "0048: 0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"},
    };
    for (const Case& c : cases) {
        auto lines = dump(counting(c.length), c.mode);
        ASSERT_EQ(lines.size(), c.lines) << c.length;
        EXPECT_EQ(lines.back(), c.last) << c.length;
    }
}

TEST_F(DumpModesTest, FullSizeFrame) {
    auto frame = counting(1514);
    auto hex = dump(frame, NETSIFT_MODE_HEX);
    // 1514 bytes make 94 full hex lines (94 × 16 = 1504 bytes) plus a last line with the remaining
    // 10 bytes, 95 lines in all.
    ASSERT_EQ(hex.size(), 95u);
    EXPECT_EQ(hex[9], "0144: 90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F");
    EXPECT_EQ(hex[10].substr(0, 5), "0160:");
    EXPECT_EQ(hex.back(), "1504: E0 E1 E2 E3 E4 E5 E6 E7 E8 E9");
    // A full hex line is the 6-character prefix plus 16 values of 2 digits with 15 spaces between
    // them: 6 + 47 = 53 characters.
    for (std::size_t i = 0; i + 1 < hex.size(); ++i) EXPECT_EQ(hex[i].size(), 53u);

    auto chars = dump(frame, NETSIFT_MODE_CHARS);
    // 1514 bytes make 31 full character lines (31 × 48 = 1488 bytes) plus one line of 26, so the
    // last line starts at 1488 and is 6 + 26 characters long.
    ASSERT_EQ(chars.size(), 32u);
    EXPECT_EQ(chars.back().substr(0, 6), "1488: ");
    EXPECT_EQ(chars.back().size(), 6u + 26u);
    EXPECT_EQ(chars[0].size(), 54u);
}

TEST_F(DumpModesTest, ALimitedDumpStopsWithoutAMarker) {
    auto hex = dump(counting(1514), NETSIFT_MODE_HEX, 50);
    ASSERT_EQ(request.lineCount, 50);
    EXPECT_EQ(hex.back(), "0784: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F");
}

// Only 0x20 to 0x7E print as themselves; bytes below 0x20 and from 0x7F up print as dots.
TEST_F(DumpModesTest, OnlyPrintableBytesShowAsThemselves) {
    auto lines = dump({0x00, 0x1F, 0x20, 0x4A, 0x7E, 0x7F, 0x80, 0xFF}, NETSIFT_MODE_CHARS);
    EXPECT_EQ(lines, std::vector<std::string>{"0000: .. J~..."});
    EXPECT_EQ(dump({0x4A}, NETSIFT_MODE_HEX), std::vector<std::string>{"0000: 4A"});
}

TEST_F(DumpModesTest, OffsetsOfTenThousandAndMoreTakeFiveDigits) {
    auto lines = dump(counting(10050), NETSIFT_MODE_CHARS);
    ASSERT_EQ(lines.size(), 210u);
    EXPECT_EQ(lines[208].substr(0, 6), "9984: ");
    EXPECT_EQ(lines.back().substr(0, 7), "10032: ");
}

// Width 10 cuts every text to 10 characters. The 40 bytes still make 3 lines (16 + 16 + 8), and
// the dump leaves layerIndex and valueMask untouched, so both still hold the 0x66 fill.
TEST_F(DumpModesTest, NarrowWidthCutsLinesAndKeepsRecordPositions) {
    std::vector<uint8_t> frame = counting(40);
    buffer.assign(bufferBytesFor(255, 55), 0x66);
    request = sampleRequest(frame, buffer);
    request.mode = NETSIFT_MODE_HEX;
    request.lineWidth = 10;
    ASSERT_EQ(decodePacket(&request), 1);
    auto lines = storedLines(request);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].text, "0016: 10 1");
    for (const auto& line : lines) {
        EXPECT_EQ(line.layerIndex, 0x66);
        EXPECT_EQ(line.valueMask, 0x66);
    }
}

}  // namespace
}  // namespace netsift::testing
