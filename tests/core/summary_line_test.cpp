// The summary builder over hand-made field lists, with the shipped layer names and name
// tables: which addresses are the innermost, where a quoted packet begins, how facts,
// pieces and flags read, the payload length, and what a cut header leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/line_text.h"
#include "files/field_record.h"
#include "output/decode_state.h"
#include "output/summary_line.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

// Layers and tables of the shipped data files.
constexpr uint8_t kMac = 0, kIp = 5, kTcp = 7, kUdp = 8, kData = 9, kSll = 20, kIpv6 = 13, kIcmp6 = 18;
constexpr uint8_t kStations = 0, kTcpPorts = 4, kIcmpv6Types = 16, kIcmpv6Codes = 119;
constexpr uint8_t kNonFirst = 215, kYesIfSet = 252;  // a fixed text, a status word
constexpr uint8_t kSrAlgorithms = 40;                 // an extension table (the directory's 40 is another)
constexpr uint8_t kNoRole = 0;

// Describes one field record. The defaults give a plain field with no name table (table -1),
// bitRange 0 and a full 0xFF mask.
struct Shape {
    const char* name;
    uint8_t layer;
    uint8_t role;
    int16_t offset;
    uint8_t length;
    uint8_t display;
    uint8_t kind = kKindField;
    int table = -1;  // names=
    uint8_t bits = 0;
    uint8_t mask = 0xFF;
    bool extension = false;  // names= an extension table
};

// Copies at most sizeof fieldName bytes of the name, so a name that fills the field has no NUL.
// Every record gets kVisibilityLevels plus its role, and kVisibilityExtensionNames when it uses an
// extension table.
FieldRecord make(const Shape& shape) {
    FieldRecord record{};
    std::memcpy(record.fieldName, shape.name, strnlen(shape.name, sizeof record.fieldName));
    record.layerIndex = shape.layer;
    record.visibility = static_cast<uint8_t>(kVisibilityLevels | shape.role |
                                             (shape.extension ? kVisibilityExtensionNames : 0));
    record.frameOffset = shape.offset;
    record.byteLength = shape.length;
    record.displayType = shape.display;
    // A table number marks the display type as named with kDisplayNamed; a table of -1 leaves the
    // field unnamed.
    if (shape.table >= 0) {
        record.displayType |= kDisplayNamed;
        record.nameTableNo = static_cast<uint8_t>(shape.table);
    }
    record.recordKind = shape.kind;
    record.bitRange = shape.bits;
    record.valueMask = shape.mask;
    return record;
}

// A frame of IPv6 addresses, an ICMPv6 port unreachable and the packet it quotes; at 80
// an IPv4 pair, at 88 a TCP header with ports 2933 and 25, data offset 5, ACK and PSH.
std::vector<uint8_t> testFrame() {
    // Bytes not set below stay zero. The inner IPv6 header at 34 swaps the outer addresses, and
    // the text at 108 runs for 47 bytes, up to offset 155.
    std::vector<uint8_t> frame(160, 0);
    const uint8_t v6a[16] = {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x25};
    const uint8_t v6b[16] = {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x26};
    std::memcpy(&frame[0], v6a, 16);
    std::memcpy(&frame[16], v6b, 16);
    frame[32] = 1, frame[33] = 4;
    std::memcpy(&frame[34], v6b, 16);
    std::memcpy(&frame[50], v6a, 16);
    const uint8_t v4[8] = {192, 9, 200, 25, 192, 9, 200, 26};
    std::memcpy(&frame[80], v4, 8);
    // 0x0B75 is 2933 and 0x0019 is 25. Byte 100 holds 0x50, which is data offset 5 in its high
    // nibble, and byte 101 holds the flags byte 0x18.
    const uint8_t tcp[14] = {0x0B, 0x75, 0x00, 0x19, 0, 0, 0, 1, 0, 0, 0, 2, 0x50, 0x18};
    std::memcpy(&frame[88], tcp, sizeof tcp);
    std::memcpy(&frame[108], "GET / HTTP/1.0 and more text to cut into pieces", 47);
    return frame;
}

class SummaryLineTest : public ::testing::Test {
protected:
    // The shipped files are loaded once for the whole suite, and each test's decoder reaches them
    // through loadedFiles().
    static void SetUpTestSuite() { ASSERT_EQ(globalVarsInit(), 1); }
    static void TearDownTestSuite() { globalVarsDestroy(); }

    // Rebuilds the field list and points the decoder at it. The decodable end is passed separately
    // from the 160-byte frame, so cases can cut the frame short.
    std::string summary(const std::vector<Shape>& shapes, uint16_t decodable = 160) {
        list.clear();
        for (const Shape& shape : shapes) list.push_back(make(shape));
        decoder.fields.records = list.data();
        decoder.fields.count = static_cast<uint16_t>(list.size());
        decoder.state.frame = frame.data();
        // frameLength is a member because the decoder keeps only its address, in frameLengthRef,
        // and that address must stay valid after this call returns.
        frameLength = static_cast<uint16_t>(frame.size());
        decoder.state.frameLengthRef = &frameLength;
        decoder.state.options = NETSIFT_DETAIL_NORMAL;
        char text[256];
        LineText line(text, sizeof text);
        // place keeps where composeSummary reports the summary's header lies, so the first test
        // can check it.
        place = composeSummary(decoder, decodable, line);
        return line.c_str();
    }

    std::vector<uint8_t> frame = testFrame();
    uint16_t frameLength = 0;
    Decoder decoder{&loadedFiles(), nullptr};
    std::vector<FieldRecord> list;
    SummaryPlace place;
};

// Shared shapes whose offsets point into testFrame: the outer IPv6 pair at 0 and 16, the IPv4 pair
// at 80 and 84, and TCP from 88.
const Shape kV6Source{"Source address", kIpv6, kRoleSource, 0, 16, kDisplayIpv6};
const Shape kV6Destination{"Dest. address", kIpv6, kRoleDestination, 16, 16, kDisplayIpv6};
const Shape kV4Source{"Source address", kIp, kRoleSource, 80, 4, kDisplayDotted};
const Shape kV4Destination{"Dest. address", kIp, kRoleDestination, 84, 4, kDisplayDotted};
const Shape kTcpTitle{"TCP", kTcp, kNoRole, 88, 0, kDisplaySeparator, kKindLayerTitle};
const Shape kSourcePort{"Source port", kTcp, kRoleSource, 88, 2, kDisplayNumber, kKindField, kTcpPorts};
const Shape kDestinationPort{"Dest. port", kTcp, kRoleDestination, 90, 2, kDisplayNumber, kKindField, kTcpPorts};
const Shape kDataOffset{"Data offset", kTcp, kNoRole, 100, 1, kDisplayNumber, kKindDataOffset};
// The flags are read from byte 101 under mask 0x3F, where the value 0x18 shows as ACK and PSH.
const Shape kFlags{"Flags", kTcp, kRoleSummary, 101, 1, 2, kKindFlagNames, -1, 0x26, 0x3F};
// The payload record spans only 8 bytes, yet len in the first test is 52, measured from the header
// end to the decodable end.
const Shape kPayload{"Data", kData, kNoRole, 108, 8, kDisplayHexChars, kKindPayload};

TEST_F(SummaryLineTest, TheInnermostAddressesAndPortsWithTheFactsAndPayload) {
    const std::vector<Shape> tcp = {kV4Source, kV4Destination, kTcpTitle, kSourcePort, kDestinationPort,
                                   kDataOffset, kFlags, kPayload};
    // The data offset at byte 100 reads 5, which is 20 bytes of header from 88, so the payload
    // starts at 108 and len is 160 - 108 = 52.
    EXPECT_EQ(summary(tcp), "TCP   192.9.200.25.2933 > 192.9.200.26.25(smtp): Flags ACK PSH, len 52");
    EXPECT_EQ(place.layerIndex, kTcp);
    EXPECT_EQ(place.frameOffset, 88);
    // The place is the TCP layer, from its title at 88 to the end of the frame: 160 - 88 = 72
    // bytes.
    EXPECT_EQ(place.byteLength, 160 - 88);

    // Without a data offset record the payload begins after the last record: the ports end at 92,
    // so 100 - 92 = 8. A data offset at 90 reads 0, below the fixed header, so the flags' end at
    // 102 gives 160 - 102 = 58. A decodable end of 96 falls inside the TCP header, and one of 88
    // drops the ports.
    struct Case {
        const char* what;
        std::vector<Shape> shapes;
        uint16_t decodable;
        const char* expected;
    } const cases[] = {
        {"IPv4 inside IPv6: the inner header's addresses, whose layer names the protocol",
         {kV6Source, kV6Destination, kV4Source, kV4Destination}, 160, "IP    192.9.200.25 > 192.9.200.26"},
        {"the same layer twice with only its own facts between: the inner header",
         {kV4Source, kV4Destination, {"Frag", kIp, kRoleSummary, 84, 1, kDisplayNumber},
          {"Source address", kIp, kRoleSource, 0, 4, kDisplayDotted},
          {"Dest. address", kIp, kRoleDestination, 4, 4, kDisplayDotted}},
         160, "IP    32.1.13.184 > 0.0.0.0: Frag 192"},
        {"an address of the link layer by its name, a side the frame does not tell as ?",
         {{"Address", kSll, kRoleSource, 80, 6, kDisplayHex, kKindField, kStations}}, 160, "SLL   C0.09.C8.19.C0.09 > ?"},
        {"ports without addresses",
         {kSourcePort, kDestinationPort}, 100, "TCP   ?.2933 > ?.25(smtp): len 8"},
        {"an ICMPv6 error: its facts, and not the addresses of the packet it quotes",
         {kV6Source, kV6Destination,
          {"Type", kIcmp6, kRoleSummary, 32, 1, kDisplayNumber, kKindField, kIcmpv6Types},
          {"Code", kIcmp6, kRoleSummary, 33, 1, kDisplayNumber, kKindField, kIcmpv6Codes},
          {"Source address", kIpv6, kRoleSource, 34, 16, kDisplayIpv6},
          {"Dest. address", kIpv6, kRoleDestination, 50, 16, kDisplayIpv6}},
         160, "ICMP6 2001:db8::25 > 2001:db8::26: Type Destination Unreachable, Code Port unreachable"},
        {"a second transport header behind the same addresses ends the summary",
         {kV4Source, kV4Destination, kTcpTitle, kSourcePort, kDestinationPort, kDataOffset,
          {"Source port", kUdp, kRoleSource, 108, 2, kDisplayNumber}, kFlags},
         160, "TCP   192.9.200.25.2933 > 192.9.200.26.25(smtp): len 52"},
        {"a data offset below the fixed header: the payload begins where its records end",
         {kTcpTitle, kSourcePort, kDestinationPort, {"Data offset", kTcp, kNoRole, 90, 1, kDisplayNumber, kKindDataOffset},
          kFlags},
         160, "TCP   ?.2933 > ?.25(smtp): Flags ACK PSH, len 58"},
        {"a frame that ends inside the transport header: its protocol, no length, and <cut>",
         {kV4Source, kV4Destination, kTcpTitle, kSourcePort, kDestinationPort, kDataOffset, kFlags}, 96,
         "TCP   192.9.200.25.2933 > 192.9.200.26.25(smtp): <cut>"},
        {"a frame that ends inside the transport header, behind its ports",
         {kTcpTitle, kSourcePort, kDestinationPort, kDataOffset}, 100, "TCP   ?.2933 > ?.25(smtp): <cut>"},
        {"a frame that ends before the transport header: the addresses before it",
         {kV4Source, kV4Destination, kTcpTitle, kSourcePort, kDestinationPort, kFlags}, 88,
         "TCP   192.9.200.25 > 192.9.200.26: <cut>"},
        {"no record with a role: the last header names the frame",
         {{"Source", kMac, kNoRole, 0, 6, kDisplayHex}, kPayload}, 160, "MAC   ? > ?"},
        {"nothing at all", {}, 160, "      ? > ?"},
    };
    // Each failure shows its case's description.
    for (const Case& c : cases) EXPECT_EQ(summary(c.shapes, c.decodable), c.expected) << c.what;
}

// The flags at 80 read 0xC0, and 0xC0 & 0x3F is 0, so "none". Byte 101 is 0x18, so URG (0x10) is
// set and FIN (0x01) is not, and the unnamed 0x08 flag shows only "yes". "Fragment at" reads 2933
// at 88, and 2933 × 8 bytes is 23464.
TEST_F(SummaryLineTest, FactsReadAsNameAndValue) {
    struct Case {
        const char* what;
        std::vector<Shape> shapes;
        const char* expected;
    } const cases[] = {
        {"no flag set", {{"Flags", kTcp, kRoleSummary, 80, 1, 2, kKindFlagNames, -1, 0x26, 0x3F}}, "TCP   ? > ?: Flags none"},
        {"a bit without a name shows its bit",
         {{"Urgent", kTcp, kRoleSummary, 101, 1, kDisplayBits, kKindField, -1, 0x31, 0x10}}, "TCP   ? > ?: Urgent 1"},
        {"a yes-or-no flag is a fact while it says yes, by its name",
         {{"URG", kTcp, kRoleSummary, 101, 1, kDisplayBits, kKindField, kYesIfSet, 0x31, 0x10},
          {"FIN", kTcp, kRoleSummary, 101, 1, kDisplayBits, kKindField, kYesIfSet, 0x71, 0x01},
          {"", kTcp, kRoleSummary, 101, 1, kDisplayBits, kKindField, kYesIfSet, 0x41, 0x08}},
         "TCP   ? > ?: URG, yes"},
        {"a fixed text remarks on the value",
         {{"Fragment at", kIp, kRoleSummary, 88, 2, kDisplayNumber, kKindFragmentBytes, kNonFirst}},
         "IP    ? > ?: Fragment at 23464 bytes (non-first)"},
        {"an extension table names its fact, not the directory table of its number",
         {{"Algorithm", kIp, kRoleSummary, 32, 1, kDisplayNumber, kKindField, kSrAlgorithms, 0, 0xFF, true}},
         "IP    ? > ?: Algorithm Strict SPF"},
        {"a field without a name shows its value alone", {{"", kIp, kRoleSummary, 80, 4, kDisplayDotted}},
         "IP    ? > ?: 192.9.200.25"},
        {"a text cut into pieces is one fact again",
         {{"Request", kData, kRoleSummary, 108, 32, kDisplayChars}, {"Request", kData, kRoleSummary, 140, 15, kDisplayChars},
          {"Request", kData, kRoleSummary, 108, 4, kDisplayChars}},
         "DATA  ? > ?: Request GET / HTTP/1.0 and more text to cut into pieces, Request GET "},
        {"facts past the decodable end are left out", {{"Far", kIp, kRoleSummary, 158, 4, kDisplayDotted}},
         "IP    ? > ?: <cut>"},
    };
    // The contiguous Request pieces at 108+32 and 140+15 join into one 47-byte fact, while the
    // third piece back at 108 starts a new fact. "Far" ends at 162, past the decodable 160, so
    // only "<cut>" remains.
    for (const Case& c : cases) EXPECT_EQ(summary(c.shapes), c.expected) << c.what;
}

}  // namespace
}  // namespace netsift::testing
