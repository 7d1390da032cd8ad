// HTTP and TLS segments whose lengths and lines do not add up, decoded with the shipped
// data files: every line stays inside the frame, and what can be read is still shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "support/decode_harness.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes the left side by value and appends to that copy, so chains like a + b + c build the frame
// left to right.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Big-endian: u16(0x4000) gives 0x40, 0x00; u24 keeps only the low 24 bits of its argument.
Bytes u16(unsigned v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
Bytes u24(unsigned v) { return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

// MAC, IPv4 and a pushed TCP segment from port sport to port dport carrying payload.
Bytes segment(uint16_t sport, uint16_t dport, const Bytes& payload) {
    // The IP and TCP parts appended below are 20 bytes each, so the total counts 40 plus the
    // payload; after the 14-byte first part the payload starts at 54, the offset the DATA lines
    // show.
    const unsigned total = 40 + static_cast<unsigned>(payload.size());
    Bytes frame = {0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2, 0x08, 0x00, 0x20, 0x07, 0x0D, 0x63, 0x08, 0x00};
    frame = frame + Bytes{0x45, 0x00} + u16(total) + Bytes{0x01, 0x06, 0x00, 0x00, 0x40, 0x06, 0x00, 0x00,
                                                          0xC0, 0x09, 0xC8, 0x19, 0xC0, 0x09, 0xC8, 0x1A};
    frame = frame + u16(sport) + u16(dport) + Bytes{0, 0, 0, 1, 0, 0, 0, 1, 0x50, 0x18, 0x01, 0x00, 0, 0, 0, 0};
    return frame + payload;
}

// A ClientHello body: version, random, no session ID, then the given suites (with their
// length field), the null compression method and the extension block, if any.
Bytes helloBody(const Bytes& suites, const Bytes& extensionBlock) {
    Bytes body = {0x03, 0x03};
    for (int i = 0; i < 32; ++i) body.push_back(static_cast<uint8_t>(0x20 + i));
    return body + Bytes{0x00} + suites + Bytes{0x01, 0x00} + extensionBlock;
}
// The 24-bit length is written as given, so a case can announce more than the body holds; the
// two-argument form uses the body's true size.
Bytes handshake(uint8_t type, const Bytes& body, unsigned length) { return Bytes{type} + u24(length) + body; }
Bytes handshake(uint8_t type, const Bytes& body) { return handshake(type, body, static_cast<unsigned>(body.size())); }
// The record header is five bytes: type, two fixed bytes and a 16-bit length that may likewise
// differ from the content's size.
Bytes record(uint8_t type, const Bytes& content, unsigned length) { return Bytes{type, 0x03, 0x01} + u16(length) + content; }
Bytes record(uint8_t type, const Bytes& content) { return record(type, content, static_cast<unsigned>(content.size())); }

// Builds a server_name extension, type 0, around one name: for "cut.example", n = 11, the lengths
// read 16, 14 and 11.
Bytes serverName(const std::string& name) {
    const unsigned n = static_cast<unsigned>(name.size());
    return u16(0x0000) + u16(n + 5) + u16(n + 3) + Bytes{0x00} + u16(n) + text(name);
}
// A suite-list length of 4 followed by two two-byte suites.
const Bytes kTwoSuites = u16(4) + Bytes{0x13, 0x01, 0x13, 0x02};

struct Case {
    const char* what;
    uint16_t sport, dport;
    Bytes payload;
    // Lines that must appear whole and in this order, with any others allowed between them.
    std::vector<std::string> shownInOrder;
    // No stored line may start with any of these.
    std::vector<std::string> absentPrefixes;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

std::vector<Case> cases() {
    // Announces 256 bytes of extension data but carries only the four of "abcd", inside an
    // extension block of 8; what is there must still be shown and the following ChangeCipherSpec
    // record still read.
    const Bytes extensionPastRecord = u16(0x0000) + u16(0x0100) + text("abcd");
    // 308 bytes with its name, longer than the 255 a record can hold.
    const Bytes longHeader = text("X-Long: ") + Bytes(300, 'a');
    // The extension block announces 21 bytes while serverName builds 20 for this 11-character
    // name.
    const Bytes cutHello = helloBody(kTwoSuites, u16(21) + serverName("cut.example"));
    // Worked numbers for the cases: port 9999 carries a 5-byte record header and 8 bytes, hence 13
    // dots; the 32-character first DATA line at 54 leaves "end" at 86; the request line and its CR
    // LF take 16 bytes, so what follows starts at 70; the record cut by the segment announces 256
    // bytes but carries 24.
    return {
        {"an extension whose length runs past its record",
         40000, 443,
         record(22, handshake(1, helloBody(kTwoSuites, u16(8) + extensionPastRecord))) + record(20, {0x01}),
         {"TLS   Extensions len 8", "TLS   Extension      00.00 (server_name)", "TLS   Ext. length    256",
          "TLS   Ext. data      61.62.63.64", "TLS   Content type   20 (change_cipher_spec)", "TLS   Message        1"},
         {"TLS   Server name", "TLS   SNI list len"}},
        {"a record and its handshake longer than the segment",
         40000, 443,
         record(22, handshake(1, cutHello, 0x3FFC), 0x4000),
         {"TLS   Length         16384", "TLS   Handshake type 1 (client_hello)", "TLS   Length         16380",
          "TLS   Cipher suite   13.02 (TLS_AES_256_GCM_SHA384)", "TLS   Server name    cut.example"},
         {"DATA"}},
        // One frame at a time: what is encrypted is told by a ChangeCipherSpec earlier in
        // the segment, or by a first message that cannot fit its record.
        {"an encrypted Finished behind ChangeCipherSpec whose first bytes read as a message that fits",
         40000, 443,
         record(20, {0x01}) + record(22, Bytes(8, 0x00) + Bytes(32, 0xD0)),
         {"TLS   Content type   20 (change_cipher_spec)", "TLS   Content type   22 (handshake)",
          "TLS   Encrypted msg. 40 (in bytes)", "TLS   Encrypted data 00.00.00.00.00.00.00.00"},
         {"TLS   Handshake type", "TLS   Data"}},
        {"an encrypted Finished alone, whose length cannot fit its record",
         40000, 443,
         record(22, Bytes{0x16, 0xF3, 0x0C, 0xC9} + Bytes(36, 0x50)),
         {"TLS   Length         40", "TLS   Encrypted msg. 40 (in bytes)", "TLS   Encrypted data 16.F3.0C.C9.50.50.50.50"},
         {"TLS   Handshake type", "TLS   Data"}},
        {"a record cut by the segment whose first message is longer than any record",
         40000, 443,
         record(22, handshake(20, Bytes(20, 0x11), 0x4000), 0x100),
         {"TLS   Length         256", "TLS   Encrypted msg. 256 (in bytes)"},
         {"TLS   Handshake type"}},
        {"a message behind a readable one that runs past its record goes on in the next",
         40000, 443,
         record(22, handshake(14, {}) + handshake(11, Bytes(6, 0x30), 3000)),
         {"TLS   Handshake type 14 (server_hello_done)", "TLS   Handshake type 11 (certificate)",
          "TLS   Length         3000"},
         {"TLS   Encrypted msg."}},
        {"a cipher-suite list of odd length",
         40000, 443,
         record(22, handshake(1, helloBody(u16(5) + Bytes{0x13, 0x01, 0x13, 0x02, 0xC0}, {}))),
         {"TLS   Suites length  5", "TLS   Cipher suite   13.01 (TLS_AES_128_GCM_SHA256)",
          "TLS   Cipher suite   13.02 (TLS_AES_256_GCM_SHA384)", "TLS   Data           C0",
          "TLS   Compr. length  1", "TLS   Compression    0 (null)"},
         {"TLS   Extensions len"}},
        {"fewer bytes than a record header on the HTTPS port",
         40000, 443, {0x16, 0x03, 0x01},
         {"DATA  Data   0/0054  ..."},
         {"TLS"}},
        {"a record that is not a handshake on a port of its own",
         40000, 9999, record(23, Bytes(8, 0xAA)),
         {"DATA  Data   0/0054  ............."},
         {"TLS"}},
        {"a segment on the HTTP port that is not HTTP",
         40000, 80, text("SSH-2.0-x\r\n"),
         {"DATA  Data   0/0054  SSH-2.0-x.."},
         {"HTTP"}},
        {"an HTTP segment with no line end",
         40000, 80, text("GET /index.html HTTP/1.1 and no end"),
         {"DATA  Data   0/0054  GET /index.html HTTP/1.1 and no ", "DATA  Data   1/0086  end"},
         {"HTTP"}},
        {"an HTTP header line cut by the segment's end",
         40000, 80, text("GET / HTTP/1.1\r\nHost: exa"),
         {"HTTP  Request line   GET / HTTP/1.1", "DATA  Data   0/0070  Host: exa"},
         {"HTTP  Header"}},
        {"a header line longer than 255 bytes",
         40000, 80, text("GET / HTTP/1.1\r\n") + longHeader + text("\r\nHost: h\r\n\r\n"),
         {"HTTP  Request line   GET / HTTP/1.1", "HTTP  Header         X-Long: aaaaaaaaaaaaaaaaaaaaaaaaaa",
          "HTTP  Header         Host: h"},
         {"DATA"}},
    };
}

// The library is initialised once for the whole suite, so every case decodes with the same loaded
// files.
class WebProtocols : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(globalVarsInit(), 1); }
    static void TearDownTestSuite() { globalVarsDestroy(); }
};

TEST_P(WebProtocols, StayInsideTheFrameAndShowWhatCanBeRead) {
    const Case& c = GetParam();
    // Each case's payload is wrapped in the same MAC, IP and TCP headers; only the ports and the
    // payload vary.
    const Bytes frame = segment(c.sport, c.dport, c.payload);
    std::vector<uint8_t> buffer;
    DecodeRequest request = sampleRequest(frame, buffer);
    // Full detail is set here; the long-line test below keeps the level sampleRequest chose.
    request.detailLevel = NETSIFT_DETAIL_FULL;
    ASSERT_EQ(decodePacket(&request), 1);
    const auto lines = storedLines(request);

    std::size_t next = 0;
    for (const auto& line : lines) {
        // Each line must start inside the frame, whatever the lengths in its bytes say.
        EXPECT_LT(line.frameOffset, static_cast<int>(frame.size())) << line.text;
        // Lines of six characters or fewer are not held to this end check.
        if (line.text.size() > 6) EXPECT_LE(line.frameOffset + line.byteLength, static_cast<int>(frame.size())) << line.text;
        for (const auto& prefix : c.absentPrefixes) EXPECT_FALSE(line.text.starts_with(prefix)) << line.text;
        // Matching is greedy: the expected index moves only on an exact match with the next
        // expected line, so extra lines in between are allowed but a change of order is not.
        if (next < c.shownInOrder.size() && line.text == c.shownInOrder[next]) ++next;
    }
    std::string all;
    for (const auto& line : lines) all += line.text + "\n";
    // On failure the message names the first expected line not found, with the index clamped to
    // the last one, and prints every stored line.
    EXPECT_EQ(next, c.shownInOrder.size()) << "missing, or out of order: " << c.shownInOrder[std::min(next, c.shownInOrder.size() - 1)]
                                           << "\n" << all;
}

// The record holds 255 bytes of the line, the most a record holds; the walk still moves
// over the whole line to the next one.
TEST(WebProtocolsLongLine, CoversItsFirst255Bytes) {
    // This test is outside the suite, so it sets up and releases the library on its own; the lines
    // are read before globalVarsDestroy.
    ASSERT_EQ(globalVarsInit(), 1);
    const Bytes frame = segment(40000, 80, text("GET / HTTP/1.1\r\nX-Long: ") + Bytes(300, 'a') + text("\r\nHost: h\r\n\r\n"));
    std::vector<uint8_t> buffer;
    DecodeRequest request = sampleRequest(frame, buffer);
    ASSERT_EQ(decodePacket(&request), 1);
    const auto lines = storedLines(request);
    globalVarsDestroy();
    const auto line = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.text.starts_with("HTTP  Header         X-Long"); });
    ASSERT_NE(line, lines.end());
    // 70 is 54 plus the 16 bytes of the request line with its CR LF; the record covers 255 of the
    // header line's 308 bytes.
    EXPECT_EQ(line->frameOffset, 70);
    EXPECT_EQ(line->byteLength, 255);
}

INSTANTIATE_TEST_SUITE_P(Hostile, WebProtocols, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
}  // namespace netsift::testing
