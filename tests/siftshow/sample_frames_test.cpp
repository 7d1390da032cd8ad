// The frames built into siftshow must be what they claim to be: every length field
// agrees with the bytes that follow, and the IPv4 header checksums are right.
#include "siftshow/sample_frames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

namespace {
unsigned word(const uint8_t* frame, std::size_t at) { return (frame[at] << 8) | frame[at + 1]; }

bool ipv4ChecksumHolds(const uint8_t* frame) {
    unsigned sum = 0;
    for (std::size_t at = 14; at < 34; at += 2) sum += word(frame, at);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return sum == 0xFFFF;
}

bool printable(const uint8_t* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] < 0x20 || text[i] > 0x7E) return false;
    return true;
}

TEST(SampleFrames, TableHoldsBothFramesInOrder) {
    ASSERT_EQ(std::size(siftshow::frameTable), 2u);
    EXPECT_EQ(siftshow::frameTable[0].frame, siftshow::kSmtpFrame);
    EXPECT_EQ(siftshow::frameTable[0].length, 85);
    EXPECT_EQ(siftshow::frameTable[1].frame, siftshow::kSnmpFrame);
    EXPECT_EQ(siftshow::frameTable[1].length, 106);
}

TEST(SampleFrames, SmtpFrameIsConsistent) {
    const uint8_t* f = siftshow::kSmtpFrame;
    EXPECT_EQ(word(f, 12), 0x0800u);
    EXPECT_EQ(word(f, 16), 85u - 14);  // IPv4 total length
    EXPECT_TRUE(ipv4ChecksumHolds(f));
    EXPECT_EQ(std::string(f + 54, f + 65), "MAIL From:<");
    EXPECT_TRUE(printable(f + 65, 17));
    EXPECT_EQ(std::string(f + 82, f + 85), ">\r\n");
}

TEST(SampleFrames, SnmpFrameIsConsistent) {
    const uint8_t* f = siftshow::kSnmpFrame;
    EXPECT_EQ(word(f, 16), 106u - 14);                  // IPv4 total length
    EXPECT_TRUE(ipv4ChecksumHolds(f));
    EXPECT_EQ(word(f, 38), 106u - 34);                  // UDP length
    EXPECT_EQ(f[43], 106u - 44);                        // the message SEQUENCE
    EXPECT_EQ(f[48], 6);                                // community length
    EXPECT_TRUE(printable(f + 49, 6));
    EXPECT_EQ(f[56], 106u - 57);                        // the GetRequest PDU
    EXPECT_EQ(f[70], 106u - 71);                        // the variable bindings
    EXPECT_EQ(f[72], 85u - 73);                         // the first binding
    EXPECT_EQ(f[86], 106u - 87);                        // the second binding
    EXPECT_EQ(f[74] + 75u, 83u);                        // first OID ends at its NULL
    EXPECT_EQ(f[88] + 89u, 104u);                       // second OID ends at its NULL
}

}  // namespace
