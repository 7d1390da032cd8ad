// Summary mode through the session calls: one line bounded by the request's width and
// buffer, the same whatever the other switches, capture link types other than Ethernet,
// frames cut short, and the fixed export, which stores no line for it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "golden_frames.h"
#include "netsift/netsift.h"
#include "support/decode_harness.h"

namespace netsift::testing {
namespace {

const std::string kSmtpSummary = "TCP   192.9.200.25.2933 > 192.9.200.26.25(smtp): Flags ACK PSH, len 31";

class SummaryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(session, nullptr); }
    void TearDown() override { netsift_close(session); }

    // The request the golden summary makes, at another width.
    DecodeRequest request(const std::vector<uint8_t>& frame, uint8_t width = 255) {
        buffer.assign(bufferBytesFor(255, width), 0);
        DecodeRequest r = sampleRequest(frame, buffer);
        r.mode = NETSIFT_MODE_SUMMARY;
        r.lineWidth = width;
        return r;
    }

    std::vector<uint8_t> buffer;
    netsift_session* session = netsift_open(".", nullptr);
};

TEST_F(SummaryTest, OneLineCutToTheWidthAndNeverPastTheBuffer) {
    const std::vector<uint8_t>& smtp = frameNamed("smtp").bytes;
    for (uint8_t width : {20, 40, 80, 255}) {
        DecodeRequest r = request(smtp, width);
        ASSERT_EQ(netsift_decode(session, &r), 1);
        const auto lines = storedLines(r);
        ASSERT_EQ(lines.size(), 1u) << int(width);
        EXPECT_EQ(lines[0].text, kSmtpSummary.substr(0, width)) << int(width);
        // The TCP header and what follows it, up to the end of the datagram.
        EXPECT_EQ(lines[0].layerIndex, 7);
        EXPECT_EQ(lines[0].frameOffset, 34);
        EXPECT_EQ(lines[0].byteLength, smtp.size() - 34);
        EXPECT_EQ(lines[0].valueMask, 0xFF);
    }

    // One record and the text need this many bytes; a byte less and the line is refused,
    // as in every mode, with nothing written at or past bufferSize.
    const std::size_t needed = 255 * sizeof(OutputLine) + kSmtpSummary.size() + 1;
    for (std::size_t size : {needed, needed - 1, std::size_t{sizeof(OutputLine)}, std::size_t{1}}) {
        DecodeRequest r = request(smtp);
        std::memset(buffer.data(), 0x5A, buffer.size());
        r.bufferSize = static_cast<uint16_t>(size);
        ASSERT_EQ(netsift_decode(session, &r), 1) << size;
        EXPECT_EQ(r.lineCount, size == needed ? 1 : 0) << size;
        for (std::size_t i = size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0x5A) << size << " byte " << i;
    }
}

TEST_F(SummaryTest, TheOtherSwitchesChangeNothing) {
    const std::vector<uint8_t>& smtp = frameNamed("smtp").bytes;
    for (uint8_t level : {1, 2, 4, 0, 9}) {
        for (uint8_t on : {0, 1}) {
            DecodeRequest r = request(smtp);
            r.detailLevel = level;
            r.showTitles = r.showSeparators = r.showPayload = on;
            r.lineLimit = 1;
            ASSERT_EQ(netsift_decode_link(session, &r, NETSIFT_LINKTYPE_ETHERNET), 1);
            EXPECT_EQ(storedTexts(r), std::vector<std::string>{kSmtpSummary}) << int(level) << " " << int(on);
        }
    }
}

TEST_F(SummaryTest, FramesOfOtherLinksAndFramesCutShort) {
    const std::vector<uint8_t>& smtp = frameNamed("smtp").bytes;
    const std::vector<uint8_t>& arp = frameNamed("arp").bytes;
    const std::vector<uint8_t> ipPacket(smtp.begin() + 14, smtp.end());
    // A Linux cooked header: sent by us, Ethernet, a 6-byte address, then the EtherType.
    auto cooked = [](const std::vector<uint8_t>& ethernet) {
        std::vector<uint8_t> frame = {0x00, 0x04, 0x00, 0x01, 0x00, 0x06, 0x08, 0x00, 0x20, 0x07, 0x0D, 0x63, 0x00, 0x00};
        frame.insert(frame.end(), ethernet.begin() + 12, ethernet.end());
        return frame;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        int linkType;
        std::string expected;
    } const cases[] = {
        {"cooked TCP", cooked(smtp), NETSIFT_LINKTYPE_LINUX_SLL,
         "TCP   192.9.200.25.2933 > 192.9.200.26.25(smtp): Packet type sent by us, Flags ACK PSH, len 31"},
        {"cooked ARP", cooked(arp), NETSIFT_LINKTYPE_LINUX_SLL,
         "ARP   192.9.200.25 > 192.9.200.26: Packet type sent by us, Operation ARP Request, Sender hw addr orion"},
        {"cooked, a type no one describes", cooked({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x88, 0xB5, 1, 2}),
         NETSIFT_LINKTYPE_LINUX_SLL, "SLL   orion > ?: Packet type sent by us"},
        {"raw IP", ipPacket, NETSIFT_LINKTYPE_RAW, kSmtpSummary},
        {"cut after the IP header", {smtp.begin(), smtp.begin() + 34}, NETSIFT_LINKTYPE_ETHERNET,
         "TCP   192.9.200.25 > 192.9.200.26: <cut>"},
        {"cut inside the IP source address", {smtp.begin(), smtp.begin() + 28}, NETSIFT_LINKTYPE_ETHERNET,
         "TCP   orion > mailhost: <cut>"},
        {"a lone byte", {0x08}, NETSIFT_LINKTYPE_ETHERNET, "MAC   ? > ?: <cut>"},
    };
    for (const Case& c : cases) {
        DecodeRequest r = request(c.frame);
        ASSERT_EQ(netsift_decode_link(session, &r, c.linkType), 1) << c.what;
        const auto lines = storedLines(r);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0].text, c.expected) << c.what;
        EXPECT_LE(lines[0].frameOffset + lines[0].byteLength, static_cast<int>(c.frame.size())) << c.what;
    }
}

// Every golden frame cut after each of its bytes, and read as each link type: one line,
// inside the width, naming only bytes the cut frame holds.
TEST_F(SummaryTest, EveryCutOfEveryFrameGivesOneLineInsideIt) {
    for (const GoldenFrame& golden : goldenFrames()) {
        for (std::size_t length = 1; length <= golden.bytes.size(); ++length) {
            const std::vector<uint8_t> frame(golden.bytes.begin(), golden.bytes.begin() + length);
            for (int linkType : {NETSIFT_LINKTYPE_ETHERNET, NETSIFT_LINKTYPE_LINUX_SLL, NETSIFT_LINKTYPE_RAW}) {
                DecodeRequest r = request(frame, 60);
                ASSERT_EQ(netsift_decode_link(session, &r, linkType), 1);
                const auto lines = storedLines(r);
                ASSERT_EQ(lines.size(), 1u) << golden.name << " " << length;
                EXPECT_LE(lines[0].text.size(), 60u);
                EXPECT_GE(lines[0].frameOffset, 0) << golden.name << " " << length << " " << lines[0].text;
                EXPECT_LE(lines[0].frameOffset + lines[0].byteLength, static_cast<int>(length))
                    << golden.name << " " << length << " " << lines[0].text;
            }
        }
    }
}

TEST_F(SummaryTest, TheFixedExportStoresNoLineForIt) {
    ASSERT_EQ(globalVarsInit(), 1);
    DecodeRequest r = request(frameNamed("smtp").bytes);
    std::memset(buffer.data(), 0x5A, buffer.size());
    r.lineCount = 77;
    EXPECT_EQ(decodePacket(&r), 1);
    EXPECT_EQ(r.lineCount, 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0x5A));
    globalVarsDestroy();
}

}  // namespace
}  // namespace netsift::testing
