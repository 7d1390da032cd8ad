// appendLine and addMoreMarker over a buffer set up by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "output/decode_state.h"
#include "output/output_lines.h"
#include "support/decode_harness.h"

namespace netsift::testing {
namespace {

// Fill byte for the 64 bytes on each side of the inside region; guardsIntact reports any write
// that strays outside the buffer the decoder was given.
constexpr uint8_t kGuard = 0xEE;
constexpr std::size_t kGuardBytes = 64;

// A buffer with guard bytes on both sides; DecodeState points at its inside.
struct GuardedBuffer {
    // Empty data files for the decoder, declared before decoder so that it is built first, since
    // members are constructed in declaration order.
    DataFiles noFiles;
    Decoder decoder{&noFiles, nullptr};
    // Holds insideSize bytes between two guard runs; the constructor fills all of it with kGuard
    // and then zeroes only the inside.
    std::vector<uint8_t> bytes;
    uint16_t size;
    // textCursor is set last, from textPoolStart(decoder), after lines and lineLimit are in place;
    // the first test shows the pool starts lineLimit records past the inside start. bufferFull
    // starts false, so addMoreMarker adds nothing until a test sets it.
    GuardedBuffer(uint16_t insideSize, uint8_t limit, uint8_t width) : bytes(insideSize + 2 * kGuardBytes, kGuard), size(insideSize) {
        std::memset(inside(), 0, size);
        decoder.state.lines = inside();
        decoder.state.bufferSize = size;
        decoder.state.lineLimit = limit;
        decoder.state.lineWidth = width;
        decoder.state.bufferFull = false;
        decoder.state.textCursor = textPoolStart(decoder);
    }
    uint8_t* inside() { return bytes.data() + kGuardBytes; }
    // Checks both guard runs in one pass, with index i counting from the front and size - 1 - i
    // from the back.
    bool guardsIntact() const {
        for (std::size_t i = 0; i < kGuardBytes; ++i)
            if (bytes[i] != kGuard || bytes[bytes.size() - 1 - i] != kGuard) return false;
        return true;
    }
    // Reads the stored texts back through a request over the inside region with count lines; every
    // other request field is zero from value-initialisation.
    std::vector<std::string> texts(uint16_t count) {
        DecodeRequest request{};
        request.lines = inside();
        request.lineCount = count;
        return storedTexts(request);
    }
};

// With width 10 and limit 4, the 30-character text keeps its first 10 characters plus a NUL, so
// the cursor moves 11 bytes; the empty text stores only its NUL, which brings the total to 12. A
// return of 0 means the line was stored.
TEST(OutputLinesTest, LongTextIsCutToTheWidthAndTheCursorMovesByWhatWasStored) {
    GuardedBuffer buffer(static_cast<uint16_t>(bufferBytesFor(4, 10)), 4, 10);
    uint16_t count = 0;
    uint8_t* before = buffer.decoder.state.textCursor;
    EXPECT_EQ(appendLine(buffer.decoder, "abcdefghijklmnopqrstuvwxyz0123", count), 0);
    EXPECT_EQ(buffer.decoder.state.textCursor - before, 11);
    EXPECT_EQ(appendLine(buffer.decoder, "", count), 0);
    EXPECT_EQ(buffer.decoder.state.textCursor - before, 12);
    EXPECT_EQ(buffer.texts(count), (std::vector<std::string>{"abcdefghij", ""}));
    // The text pool begins after room for all 4 line records, not just after the records used.
    EXPECT_EQ(before - buffer.inside(), static_cast<long>(4 * sizeof(OutputLine)));
}

TEST(OutputLinesTest, LinePositionIsWrittenOnlyWhenGiven) {
    GuardedBuffer buffer(static_cast<uint16_t>(bufferBytesFor(4, 20)), 4, 20);
    // Filling the 4 records with 0x77 shows which fields appendLine writes, because any field it
    // leaves alone still reads 0x77.
    std::memset(buffer.inside(), 0x77, 4 * sizeof(OutputLine));
    uint16_t count = 0;
    LinePosition position{3, -2, 6, 0x0F};
    appendLine(buffer.decoder, "field", count, &position);
    // No position is given, so the second record's position fields keep the fill; frameOffset is
    // two bytes and reads 0x7777.
    appendLine(buffer.decoder, "dump", count);
    DecodeRequest request{};
    request.lines = buffer.inside();
    request.lineCount = count;
    auto lines = storedLines(request);
    EXPECT_EQ(lines[0].layerIndex, 3);
    EXPECT_EQ(lines[0].frameOffset, -2);
    EXPECT_EQ(lines[0].byteLength, 6);
    EXPECT_EQ(lines[0].valueMask, 0x0F);
    EXPECT_EQ(lines[1].layerIndex, 0x77);
    EXPECT_EQ(lines[1].frameOffset, 0x7777);
    EXPECT_EQ(lines[1].byteLength, 0x77);
    EXPECT_EQ(lines[1].valueMask, 0x77);
}

TEST(OutputLinesTest, MarkerFollowsOnlyALostLine) {
    // When lost is false, bufferFull is cleared before the marker, so the last line must stay as
    // it was.
    for (bool lost : {false, true}) {
        // Limit 3 takes "one", "two" and "three is a line". The fourth and fifth lines are refused
        // with a nonzero return, which sets bufferFull, and the OR keeps it set.
        GuardedBuffer buffer(static_cast<uint16_t>(bufferBytesFor(3, 55)), 3, 55);
        uint16_t count = 0;
        for (const char* text : {"one", "two", "three is a line", "four", "five"})
            buffer.decoder.state.bufferFull = appendLine(buffer.decoder, text, count) != 0 || buffer.decoder.state.bufferFull;
        if (!lost) buffer.decoder.state.bufferFull = false;
        // The marker goes on the last stored line: "three is a line" has 15 characters, is padded
        // with 20 blanks to column 35 and then gets the 18-character marker, 53 characters in all
        // within the width of 55.
        addMoreMarker(buffer.decoder, count);
        auto texts = buffer.texts(count);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(texts[2], lost ? std::string("three is a line") + std::string(20, ' ') + " <*there is more*>"
                                 : std::string("three is a line"));
        EXPECT_TRUE(buffer.guardsIntact());
    }
}

// With the marker at column 35, 35 + 18 = 53 characters fit at widths 55 and 80. At width 40 the
// blank-padded marker is cut to 40. At width 10 the line is only padded with blanks to its width,
// since column 35 lies beyond it.
TEST(OutputLinesTest, MarkerOverwritesWhatLiesPastColumn35AndFitsTheWidth) {
    struct Case {
        uint8_t width;
        std::string text;
        std::string expected;
    };
    const std::string blanks35(35, ' ');
    const std::string marked = blanks35 + " <*there is more*>";
    const std::string long50 = std::string(35, 'x') + std::string(15, 'y');
    const Case cases[] = {
        {55, "", marked},
        {55, long50, std::string(35, 'x') + " <*there is more*>"},
        {80, long50, std::string(35, 'x') + " <*there is more*>"},
        {40, "", marked.substr(0, 40)},  // a narrow line keeps its width
        {10, "abc", std::string("abc") + std::string(7, ' ')},
    };
    // Each case has a limit of 1, so the marker lands on its single line.
    for (const Case& c : cases) {
        GuardedBuffer buffer(static_cast<uint16_t>(bufferBytesFor(1, c.width)), 1, c.width);
        uint16_t count = 0;
        appendLine(buffer.decoder, c.text.c_str(), count);
        buffer.decoder.state.bufferFull = true;
        addMoreMarker(buffer.decoder, count);
        EXPECT_EQ(buffer.texts(count)[0], c.expected) << int(c.width);
        EXPECT_TRUE(buffer.guardsIntact()) << int(c.width);
    }
}

TEST(OutputLinesTest, BufferSizeBoundsEveryWrite) {
    // Room for the records of 4 lines but texts for only two short ones.
    const uint16_t size = static_cast<uint16_t>(4 * sizeof(OutputLine) + 12);
    // The 12 text bytes hold "hello" and "world" with their NULs, 6 bytes each. "x" would need 2
    // more, so it is refused with 1 and the count stays at 2.
    GuardedBuffer buffer(size, 4, 55);
    uint16_t count = 0;
    EXPECT_EQ(appendLine(buffer.decoder, "hello", count), 0);
    EXPECT_EQ(appendLine(buffer.decoder, "world", count), 0);
    EXPECT_EQ(appendLine(buffer.decoder, "x", count), 1);
    EXPECT_EQ(count, 2);
    buffer.decoder.state.bufferFull = true;
    addMoreMarker(buffer.decoder, count);
    EXPECT_EQ(buffer.texts(count)[0], "hello");
    EXPECT_EQ(buffer.texts(count)[1], "world");  // no room left behind it for the marker
    EXPECT_TRUE(buffer.guardsIntact());

    // A buffer too small even for the records refuses every line.
    GuardedBuffer tiny(5, 4, 55);
    count = 0;
    EXPECT_EQ(appendLine(buffer.decoder, "a", count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(tiny.guardsIntact());
}

// The buffer has room for one record and a 20-byte pool. "abc" and its NUL use 4 bytes, and the
// marker's padding stops where the pool ends, leaving 19 characters and a NUL, so no marker text
// fits.
TEST(OutputLinesTest, MarkerIsCutAtTheBufferEnd) {
    const uint16_t size = static_cast<uint16_t>(sizeof(OutputLine) + 20);
    GuardedBuffer buffer(size, 1, 55);
    uint16_t count = 0;
    appendLine(buffer.decoder, "abc", count);
    buffer.decoder.state.bufferFull = true;
    addMoreMarker(buffer.decoder, count);
    EXPECT_EQ(buffer.texts(count)[0], std::string("abc") + std::string(16, ' '));
    EXPECT_TRUE(buffer.guardsIntact());
}

// With a line limit of 0, appendLine refuses the first line and addMoreMarker has no line to mark,
// so nothing is written and all 100 inside bytes stay zero.
TEST(OutputLinesTest, ZeroLimitRefusesEverything) {
    GuardedBuffer buffer(100, 0, 55);
    uint16_t count = 0;
    EXPECT_EQ(appendLine(buffer.decoder, "a", count), 1);
    buffer.decoder.state.bufferFull = true;
    addMoreMarker(buffer.decoder, count);
    EXPECT_EQ(count, 0);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(buffer.inside()[i], 0);
}

}  // namespace
}  // namespace netsift::testing
