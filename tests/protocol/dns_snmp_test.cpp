// DNS, the NetBIOS name service and SNMP through the shipped parse graph, on messages
// that lie: names that point in circles or out of the frame, labels and lengths that run
// past what is there, counts the message does not hold. Each decode must end, keep every
// line inside the frame, say where the message stopped making sense and show the rest
// as bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "output/decode_state.h"
#include "support/decode_harness.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// The left operand is taken by value, so a chain such as header + question + answer makes one new
// vector at each step.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Concatenates part with itself times times; a count of zero or less gives an empty vector.
Bytes repeated(const Bytes& part, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out = out + part;
    return out;
}

// Ethernet, IPv4 (lengths right, checksums not checked) and UDP or TCP to port, then payload.
Bytes ipFrame(uint8_t protocol, uint16_t port, const Bytes& transport) {
    // The IPv4 total length counts the 20-byte header plus everything after it. With 14 Ethernet
    // bytes in front, the UDP or TCP header starts at frame offset 34.
    const int total = 20 + static_cast<int>(transport.size());
    Bytes frame = {0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2, 0x08, 0x00, 0x20, 0x07, 0x0D, 0x63, 0x08, 0x00,
                   0x45, 0x00, static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total), 0x00, 0x01, 0x00, 0x00,
                   0x40, protocol, 0x00, 0x00, 0xC0, 0x09, 0xC8, 0x19, 0xC0, 0x09, 0xC8, 0x1A};
    (void)port;
    return frame + transport;
}

Bytes udpFrame(uint16_t port, const Bytes& payload) {
    const int length = 8 + static_cast<int>(payload.size());
    // The UDP length counts its own 8 bytes plus the payload, and the checksum is left at 0. The
    // payload, and so the DNS or SNMP message, starts at frame offset 42.
    const Bytes udp = {0x9C, 0x40, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port),
                       static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x00, 0x00};
    return ipFrame(17, port, udp + payload);
}

Bytes tcpFrame(uint16_t port, const Bytes& payload) {
    // The TCP header is five 32-bit words (0x50) with flags 0x18, so the payload starts at frame
    // offset 54.
    const Bytes tcp = {0x9C, 0x40, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port), 0, 0, 0, 1, 0, 0, 0, 1,
                       0x50, 0x18, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
    return ipFrame(6, port, tcp + payload);
}

// A DNS header with the four counts.
Bytes dnsHeader(uint16_t flags, uint8_t qd, uint8_t an, uint8_t ns = 0, uint8_t ar = 0) {
    // Each count is written as a 16-bit big-endian value with a zero high byte, so a case can
    // claim at most 255 records per section.
    return {0x12, 0x34, static_cast<uint8_t>(flags >> 8), static_cast<uint8_t>(flags), 0, qd, 0, an, 0, ns, 0, ar};
}

// The name sits right after the 12-byte header, at message offset 12, which is where the
// compression pointer C0 0C in the answers points. Together with type and class, the question
// takes 17 bytes.
const Bytes kExampleName = {7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 3, 'c', 'o', 'm', 0};
const Bytes kTypeAClassIn = {0x00, 0x01, 0x00, 0x01};

struct Case {
    const char* what;
    Bytes frame;
    std::vector<std::string> shown;   // lines that must be there, in this order
    std::vector<std::string> absent;  // lines that must not
    // This detail level is handed to the decoder; it stays at normal unless a case needs fewer
    // lines per record.
    uint8_t level = NETSIFT_DETAIL_NORMAL;
};

std::vector<Case> hostileCases() {
    const Bytes question = kExampleName + kTypeAClassIn;
    // The answer's fixed part: type A, class IN, TTL 60, then the data length.
    auto answerHead = [](uint16_t type, uint16_t dataLength) {
        // The class is IN and the TTL 60 seconds. dataLength is written as given, even when the
        // bytes it claims are not in the frame.
        return Bytes{static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), 0x00, 0x01, 0x00, 0x00, 0x00, 0x3C,
                     static_cast<uint8_t>(dataLength >> 8), static_cast<uint8_t>(dataLength)};
    };
    // The offsets in the expected lines follow from the layout. The DNS message starts at frame
    // offset 42, so a question name starts at 54. The self-pointer C0 1D targets message offset 29
    // = 12 + 17, which is the answer name's own position. The 200-byte answer data begins at 42 +
    // 12 + 17 + 2 + 10 = 83. In the 60-answer case the bytes start at 726, that is after (726 -
    // 54) / 16 = 42 answers of 16 bytes each.
    return {
        {"a name whose pointer leads to itself",
         udpFrame(53, dnsHeader(0x8180, 1, 1) + question + Bytes{0xC0, 0x1D} + answerHead(1, 4) + Bytes{192, 0, 2, 1}),
         {"DNS   Question       example.com", "DNS   Answer         <loop>", "DNS   Address        192.0.2.1"},
         {}},
        {"a name whose pointer leads forwards, to a label behind it",
         udpFrame(53, dnsHeader(0x8180, 1, 1) + Bytes{3, 'w', 'w', 'w', 0xC0, 0x12} + kTypeAClassIn + kExampleName
                          + answerHead(1, 4) + Bytes{192, 0, 2, 2}),
         {"DNS   Question       www<loop>"},
         {}},
        {"a pointer past the end of the frame",
         udpFrame(53, dnsHeader(0x0100, 1, 0) + Bytes{0xC0, 0xF0} + kTypeAClassIn),
         {"DNS   Question       <cut>", "DNS   Type           1 (A)"},
         {}},
        {"a label longer than the rest of the frame",
         udpFrame(53, dnsHeader(0x0100, 1, 0) + Bytes{0x3F, 'a', 'b', 'c'}),
         {"DNS   Question       abc<cut>", "DATA  Data   0/0054  3F.61.62.63             ?abc"},
         {"DNS   Type           1 (A)"}},
        {"a label type that has no meaning",
         udpFrame(53, dnsHeader(0x0100, 1, 0) + Bytes{0x41, 'a', 0} + kTypeAClassIn),
         {"DNS   Question       <label type 40>", "DATA  Data   0/0054  41.61.00.00.01.00.01    Aa....."},
         {"DNS   Type           1 (A)"}},
        {"counts of more records than the message holds",
         udpFrame(53, dnsHeader(0x8180, 1, 9, 9, 9) + question + Bytes{0xC0, 0x0C} + answerHead(1, 4) + Bytes{192, 0, 2, 3}),
         {"DNS   Answer         example.com", "DNS   Address        192.0.2.3"},
         {"DNS   Record         <Root>"}},
        {"a data length past the end of the message",
         udpFrame(53, dnsHeader(0x8180, 1, 1) + question + Bytes{0xC0, 0x0C} + answerHead(1, 200) + Bytes{192, 0, 2, 4}),
         {"DNS   Data length    200", "DATA  Data   0/0083  C0.00.02.04             ...."},
         {"DNS   Address        192.0.2.4"}},
        {"a TXT string longer than its record",
         udpFrame(53, dnsHeader(0x8180, 1, 1) + question + Bytes{0xC0, 0x0C} + answerHead(16, 4) + Bytes{9, 'a', 'b', 'c'}),
         {"DNS   Data           09.61.62.63"},
         {}},
        {"a TCP message whose length prefix passes the segment",
         tcpFrame(53, Bytes{0x01, 0x00} + dnsHeader(0x0100, 1, 0) + question),
         {"DNS   Message length 256", "DNS   Question       example.com", "DNS   Class          1 (IN)"},
         {}},
        // At the summary level, so that the lines do not run out before the walk does.
        {"more answers than a frame's walk may visit: the rest is bytes",
         udpFrame(5353, dnsHeader(0x8400, 0, 60) + repeated(Bytes{0xC0, 0x0C} + answerHead(1, 4) + Bytes{192, 0, 2, 5}, 60)),
         {"DNS   Address        192.0.2.5", "DATA  Data   0/0726  C0.0C.00.01.00.01.00.00 ........"},
         {},
         NETSIFT_DETAIL_SUMMARY},
        {"a NetBIOS name cut by the end of the frame",
         udpFrame(137, dnsHeader(0x0110, 1, 0) + Bytes{0x20, 'E', 'G', 'F', 'C'}),
         {"NBNS  Question       EGFC<cut>", "DATA  Data   0/0054  20.45.47.46.43           EGFC"},
         {"NBNS  Type           32 (NB)"}},
        {"a node status list of more names than its record holds",
         udpFrame(137, dnsHeader(0x8400, 0, 1) + Bytes{0xC0, 0x0C} + answerHead(33, 5) + Bytes{9, 'M', 'A', 'I', 'L'}),
         {"NBNS  Type           33 (NBSTAT)", "NBNS  Data           09.4D.41.49.4C"},
         {"NBNS  Name count     9"}},
        {"a BER length of 0x84 whose four bytes lie past the frame",
         udpFrame(161, Bytes{0x30, 0x06, 0x02, 0x01, 0x00, 0x04, 0x84, 0x00}),
         {"SNMP  Version        0 (SNMPv1)", "DATA  Data   0/0047  04.84.00                ..."},
         {"SNMP  Community      "}},
        {"a varbind whose length passes its sequence",
         udpFrame(161, Bytes{0x30, 0x1C, 0x02, 0x01, 0x01, 0x04, 0x01, 'p', 0xA0, 0x14, 0x02, 0x01, 0x07, 0x02, 0x01, 0x00,
                             0x02, 0x01, 0x00, 0x30, 0x09, 0x30, 0x20, 0x06, 0x03, 0x2B, 0x06, 0x01, 0x05, 0x00}),
         {"SNMP  PDU type       A0 (get-request)", "SNMP  Request ID     7",
          "DATA  Data   0/0063  30.20.06.03.2B.06.01.05 0 ..+...", "DATA  Data   1/0071  00                      ."},
         {"SNMP  Object         inet"}},
        {"a PDU of a tag no version defines",
         udpFrame(162, Bytes{0x30, 0x0B, 0x02, 0x01, 0x01, 0x04, 0x01, 'p', 0xBF, 0x03, 0x02, 0x01, 0x07}),
         {"SNMP  PDU type       BF", "DATA  Data   0/0052  02.01.07                ..."},
         {"SNMP  Request ID     7"}},
    };
}

// Global state is set up once, before the first case, and torn down after the last.
class DnsSnmpTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(globalVarsInit(), 1); }
    static void TearDownTestSuite() { globalVarsDestroy(); }
};

// Lets gtest print a failing case by its description rather than by its raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

TEST_P(DnsSnmpTest, DecodesBoundedAndSaysWhereTheMessageStops) {
    const Case& c = GetParam();
    std::vector<uint8_t> buffer(bufferBytesFor(255, 55));
    DecodeRequest request = sampleRequest(c.frame, buffer);
    request.detailLevel = c.level;
    // decodePacket must report 1 even for these frames; the line checks only start after that.
    ASSERT_EQ(decodePacket(&request), 1);
    const auto lines = storedLines(request);
    std::vector<std::string> texts;
    for (const auto& line : lines) {
        texts.push_back(line.text);
        // Every stored line must start inside the frame, and a line longer than six characters
        // must also end within it.
        EXPECT_GE(line.frameOffset, 0) << line.text;
        if (line.text.size() > 6) EXPECT_LE(line.frameOffset + line.byteLength, static_cast<int>(c.frame.size())) << line.text;
    }
    std::string all;
    for (const auto& text : texts) all += text + "\n";
    // Each search resumes at the previous match, so the shown lines must appear in the listed
    // order. Because it resumes at the match and not after it, one stored line can satisfy two
    // equal entries.
    auto at = texts.begin();
    for (const auto& line : c.shown) {
        at = std::find(at, texts.end(), line);
        ASSERT_NE(at, texts.end()) << "no line '" << line << "' (in order) in\n" << all;
    }
    // Absent lines are searched for in the whole output, in any order.
    for (const auto& line : c.absent) EXPECT_EQ(std::find(texts.begin(), texts.end(), line), texts.end()) << line << "\n" << all;
}

// Cases are named by index because their descriptions contain spaces and punctuation, which gtest
// does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Hostile, DnsSnmpTest, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace netsift::testing
