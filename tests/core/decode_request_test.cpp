// decodePacket's validation, the option word and the line limit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "api/process_state.h"
#include "platform/message_box.h"
#include "support/decode_harness.h"

namespace netsift::testing {
namespace {

// Each test starts from a fresh process state: SetUp requires globalVarsInit to return 1, and
// TearDown releases it, so nothing read through processState carries over from one test to the
// next.
class DecodeRequestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(globalVarsInit(), 1); }
    void TearDown() override { globalVarsDestroy(); }
    // A 60-byte frame of 0x41 bytes, for the tests that only need some valid input.
    std::vector<uint8_t> frame = std::vector<uint8_t>(60, 0x41);
    std::vector<uint8_t> buffer;
};

// A null request is refused with 0 and is the only refusal here that shows a message box; the
// capture records the box instead of showing it, and exactly one is expected.
TEST_F(DecodeRequestTest, NullRequestShowsTheMessageAndIsRefused) {
    MessageBoxCapture capture;
    EXPECT_EQ(decodePacket(nullptr), 0);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "call to decodePacket(NULL)");
    EXPECT_EQ(capture.boxes()[0].caption, "NETSIFT.DLL");
    EXPECT_EQ(capture.boxes()[0].style, MB_SYSTEMMODAL | MB_ICONERROR);
}

// Each case spoils one field of an otherwise valid request. decodePacket must then return 0, set
// lineCount to 0, reservedA to 1 and reservedB to 0, show no box, and leave the 0xA5-filled buffer
// unchanged.
TEST_F(DecodeRequestTest, InvalidRequestsAreRefusedWithTheBufferUntouched) {
    struct Case {
        const char* what;
        void (*spoil)(DecodeRequest&);
    };
    const Case cases[] = {
        {"null lines", [](DecodeRequest& r) { r.lines = nullptr; }},
        {"zero bufferSize", [](DecodeRequest& r) { r.bufferSize = 0; }},
        {"null frame", [](DecodeRequest& r) { r.frame = nullptr; }},
        {"zero frameLength", [](DecodeRequest& r) { r.frameLength = 0; }},
        {"zero lineWidth", [](DecodeRequest& r) { r.lineWidth = 0; }},
        {"zero lineLimit", [](DecodeRequest& r) { r.lineLimit = 0; }},
    };
    for (const Case& c : cases) {
        buffer.assign(bufferBytesFor(255, 55), 0xA5);
        DecodeRequest request = sampleRequest(frame, buffer);
        // These three fields are preset to values that decodePacket must replace, so the checks
        // below show that it wrote each of them even when it refused the request.
        request.lineCount = 77;
        request.reservedA = 9;
        request.reservedB = 9;
        c.spoil(request);
        MessageBoxCapture capture;
        EXPECT_EQ(decodePacket(&request), 0) << c.what;
        EXPECT_EQ(request.lineCount, 0) << c.what;
        EXPECT_EQ(request.reservedA, 1) << c.what;
        EXPECT_EQ(request.reservedB, 0) << c.what;
        EXPECT_TRUE(capture.boxes().empty()) << c.what;
        EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0xA5)) << c.what;
    }
}

// The expected words follow a fixed layout. Levels 1, 2 and 4 give bits 0x01, 0x02 and 0x04, and
// any other level (0, 3, 200) gives 0x02. Titles add 0x08, separators 0x10 and payload 0x20, and
// any nonzero switch byte counts. For example, {4, 0xFF, 0xFF, 0xFF} gives 0x04|0x08|0x10|0x20 =
// 0x3C.
TEST_F(DecodeRequestTest, DetailLevelsAndSwitchesBuildTheOptionWord) {
    struct Case {
        uint8_t level, titles, separators, payload;
        uint16_t expected;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0x01}, {2, 0, 0, 0, 0x02}, {4, 0, 0, 0, 0x04},
        {0, 0, 0, 0, 0x02}, {3, 0, 0, 0, 0x02}, {200, 0, 0, 0, 0x02},
        {2, 1, 0, 0, 0x0A}, {2, 0, 1, 0, 0x12}, {2, 0, 0, 1, 0x22},
        {4, 0xFF, 0xFF, 0xFF, 0x3C}, {1, 1, 1, 1, 0x39},
    };
    for (const Case& c : cases) {
        DecodeRequest request = sampleRequest(frame, buffer);
        request.mode = NETSIFT_MODE_HEX;
        request.detailLevel = c.level;
        request.showTitles = c.titles;
        request.showSeparators = c.separators;
        request.showPayload = c.payload;
        ASSERT_EQ(decodePacket(&request), 1);
        EXPECT_EQ(processState().decoder.state.options, c.expected) << int(c.level);
    }
}

// A mode value with no meaning is not refused: the call returns 1 but stores no lines.
TEST_F(DecodeRequestTest, UnknownModeIsServedWithNoLines) {
    DecodeRequest request = sampleRequest(frame, buffer);
    request.mode = 3;
    EXPECT_EQ(decodePacket(&request), 1);
    EXPECT_EQ(request.lineCount, 0);
}

// lineLimit is wider than a byte, but only its low byte is used. 300 is 0x12C, whose low byte 0x2C
// is 44, and 256 is 0x100, whose low byte is 0.
TEST_F(DecodeRequestTest, OnlyTheLowByteOfTheLineLimitCounts) {
    // A 1514-byte frame needs 95 hex lines of 16 bytes, well over 44, so the limit is what stops
    // the dump.
    std::vector<uint8_t> big(1514, 0x20);
    buffer.assign(bufferBytesFor(255, 55), 0);
    DecodeRequest request = sampleRequest(big, buffer);
    request.mode = NETSIFT_MODE_HEX;
    request.lineLimit = 300;  // a limit of 44
    ASSERT_EQ(decodePacket(&request), 1);
    EXPECT_EQ(request.lineCount, 44);
    // The first record's text pointer shows where the text pool begins: right after room for 44
    // records, the effective limit, and not after room for 255.
    OutputLine record;
    std::memcpy(&record, buffer.data(), sizeof record);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(record.text) - buffer.data(), 44 * sizeof(OutputLine));
#if UINTPTR_MAX == 0xFFFFFFFFu
    EXPECT_EQ(reinterpret_cast<uint8_t*>(record.text) - buffer.data(), 396);
#endif

    // The buffer is refilled with a new pattern to show that a limit of 0 writes no byte at all.
    buffer.assign(buffer.size(), 0x5A);
    request.lineLimit = 256;  // a limit of 0
    EXPECT_EQ(decodePacket(&request), 1);
    EXPECT_EQ(request.lineCount, 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0x5A));
}

// globalVarsInit loads no descriptions here, yet the request as sampleRequest builds it is still
// served, with exactly one empty line rather than none.
TEST_F(DecodeRequestTest, WithoutDescriptionsDecodeModeStoresOneEmptyLine) {
    DecodeRequest request = sampleRequest(frame, buffer);
    ASSERT_EQ(decodePacket(&request), 1);
    EXPECT_EQ(storedTexts(request), std::vector<std::string>{""});
}

}  // namespace
}  // namespace netsift::testing
