// A host built by another compiler knows the records only as byte offsets. These tests
// drive the library through raw bytes laid out by those offsets, so a build whose
// records drift from them fails here at run time (under the 32-bit emulator too).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "netsift/netsift.h"

namespace {

constexpr std::size_t kAddress = sizeof(void*);
constexpr std::size_t kGrowth = kAddress - 4;

// Classic offsets, moved by the address fields before them in 64-bit builds.
constexpr std::size_t kFrame = 0;
constexpr std::size_t kFrameLength = 4 + kGrowth;
constexpr std::size_t kBufferSize = 6 + kGrowth;
constexpr std::size_t kMode = 12 + kGrowth;
constexpr std::size_t kLineWidth = 13 + kGrowth;
constexpr std::size_t kLineLimit = 14 + kGrowth;
constexpr std::size_t kLineCount = 16 + kGrowth;
constexpr std::size_t kLines = 18 + kGrowth;
constexpr std::size_t kReservedA = 22 + 2 * kGrowth;
constexpr std::size_t kReservedB = 24 + 2 * kGrowth;
constexpr std::size_t kRequestSize = 26 + 2 * kGrowth;
constexpr std::size_t kLineRecord = 9 + kGrowth;

template <typename T>
void put(uint8_t* at, T value) { std::memcpy(at, &value, sizeof value); }
template <typename T>
T get(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

class RecordLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(globalVarsInit(), 1); }
    void TearDown() override { globalVarsDestroy(); }
};

TEST_F(RecordLayoutTest, RecordsHaveTheDocumentedSizes) {
    EXPECT_EQ(sizeof(DecodeRequest), kRequestSize);
    EXPECT_EQ(sizeof(OutputLine), kLineRecord);
#if UINTPTR_MAX == 0xFFFFFFFFu
    EXPECT_EQ(sizeof(DecodeRequest), 26u);
    EXPECT_EQ(sizeof(OutputLine), 9u);
#else
    EXPECT_EQ(sizeof(DecodeRequest), 34u);
    EXPECT_EQ(sizeof(OutputLine), 13u);
#endif
}

TEST_F(RecordLayoutTest, ARequestWrittenByOffsetIsServedByOffset) {
    std::vector<uint8_t> frame(40);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i);
    constexpr uint8_t kLimit = 4, kWidth = 60;
    std::vector<uint8_t> buffer(kLimit * (kLineRecord + kWidth + 1), 0xEE);

    // One spare byte behind the request catches a library that writes past it.
    std::array<uint8_t, kRequestSize + 1> raw{};
    raw.fill(0xA5);
    put<const uint8_t*>(&raw[kFrame], frame.data());
    put<uint16_t>(&raw[kFrameLength], static_cast<uint16_t>(frame.size()));
    put<uint16_t>(&raw[kBufferSize], static_cast<uint16_t>(buffer.size()));
    raw[kMode] = NETSIFT_MODE_HEX;
    raw[kLineWidth] = kWidth;
    put<uint16_t>(&raw[kLineLimit], kLimit);
    put<void*>(&raw[kLines], buffer.data());

    ASSERT_EQ(decodePacket(reinterpret_cast<DecodeRequest*>(raw.data())), 1);
    EXPECT_EQ(get<uint16_t>(&raw[kLineCount]), 3);  // 40 bytes: 16 + 16 + 8
    EXPECT_EQ(get<uint16_t>(&raw[kReservedA]), 1);
    EXPECT_EQ(get<uint16_t>(&raw[kReservedB]), 0);
    EXPECT_EQ(raw[kRequestSize], 0xA5);

    // The pool begins behind room for L records; each record's text address leads it.
    const uint8_t* pool = buffer.data() + kLimit * kLineRecord;
    EXPECT_EQ(get<const uint8_t*>(&buffer[0]), pool);
    EXPECT_STREQ(reinterpret_cast<const char*>(pool),
                 "0000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    const auto* second = get<const char*>(&buffer[kLineRecord]);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(second), pool + std::strlen(reinterpret_cast<const char*>(pool)) + 1);
    EXPECT_STREQ(second, "0016: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F");
}

}  // namespace
