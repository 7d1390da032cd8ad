// DHCP, NTP, LLDP, spanning tree BPDUs, LLC frames behind VLAN tags and BGP paths
// through the shipped data files, on frames spoiled the ways captures spoil them: lists without their end, lengths past the frame,
// headers cut short. Whatever the bytes, every line stays inside the frame, the walk
// ends where the bytes do, and what is sound before the fault is still shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "golden_frames.h"
#include "netsift/netsift.h"
#include "support/decode_harness.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

// Overwrites the one place where `from` stands in the frame with `to`.
void replaceOnce(std::vector<uint8_t>& frame, const std::vector<uint8_t>& from, const std::vector<uint8_t>& to) {
    const auto at = std::search(frame.begin(), frame.end(), from.begin(), from.end());
    ASSERT_NE(at, frame.end()) << "pattern not in the frame";
    ASSERT_EQ(std::search(at + 1, frame.end(), from.begin(), from.end()), frame.end()) << "pattern twice";
    std::copy(to.begin(), to.end(), at);
}

// Cuts an IPv4 UDP frame to length, with the IP and UDP lengths saying so.
void cutDatagram(std::vector<uint8_t>& frame, std::size_t length) {
    frame.resize(length);
    const auto setWord = [&](std::size_t at, std::size_t value) {
        frame[at] = static_cast<uint8_t>(value >> 8);
        frame[at + 1] = static_cast<uint8_t>(value);
    };
    setWord(16, length - 14);
    setWord(38, length - 34);
}

struct SpoiledCase {
    const char* what;
    const char* frame;
    std::function<void(std::vector<uint8_t>&)> spoil;
    std::vector<std::string> shown;    // whole lines that must be there
    std::vector<std::string> missing;  // texts no line may hold
};

// Sets the type/length field of a VLAN tag: bytes 16-17 of a frame with one tag, 20-21
// for the inner tag of two.
void setTagLength(std::vector<uint8_t>& frame, uint16_t value, std::size_t at = 16) {
    frame[at] = static_cast<uint8_t>(value >> 8);
    frame[at + 1] = static_cast<uint8_t>(value);
}

std::vector<SpoiledCase> spoiledCases() {
    return {
        // A tag's type/length field: below 1514 a length (the LLC frame behind is read, and
        // ends what is decodable), from 1514 on a type, as in a MAC header.
        {"a tag length of 1513 still opens the LLC header", "vlan-llc-stp",
         [](auto& f) { setTagLength(f, 1513); },
         {"VLAN  Length         1513", "LLC   DSAP           42 (Spanning Tree BPDU)"},
         {"VLAN  Type"}},
        {"a tag length of 1504 (0x05E0) opens the LLC header", "vlan-llc-stp",
         [](auto& f) { setTagLength(f, 0x05E0); },
         {"VLAN  Length         1504", "STP   BPDU type      02 (Rapid/Multiple Spanning Tree)"},
         {"VLAN  Type"}},
        {"a tag type/length of 1514 is a type", "vlan-llc-stp",
         [](auto& f) { setTagLength(f, 1514); },
         {"VLAN  Type           05.EA"},
         {"VLAN  Length", "LLC   ", "STP   "}},
        {"a tag type/length of 0x05FF is a type", "vlan-llc-stp",
         [](auto& f) { setTagLength(f, 0x05FF); },
         {"VLAN  Type           05.FF"},
         {"VLAN  Length", "LLC   ", "STP   "}},
        {"a tag length shorter than the LLC frame ends what is decodable there", "qinq-snap",
         [](auto& f) { setTagLength(f, 8, 20); },
         {"VLAN  Length         8", "SNAP  Protocol ID    08.06 (ARP)"},
         {"ARP   Operation", "DATA"}},
        // AS numbers of 2 or 4 bytes, by whether the path read with 2-byte numbers fills
        // the attribute exactly.
        {"an AS_PATH whose 2-byte reading does not fill it is read with 4-byte numbers", "bgp-update-as2",
         [](auto& f) { replaceOnce(f, {0x01, 0x02, 0x01, 0x2C}, {0x01, 0x01, 0x01, 0x2C}); },
         {"BGP   Segment count  3 (4-byte AS numbers)", "BGP   AS number      13107201"},
         {"BGP   AS number      23456\n"}},
        {"an AS_PATH segment of an unknown type is read with 4-byte numbers", "bgp-update-as2",
         [](auto& f) { replaceOnce(f, {0x02, 0x03, 0x00, 0xC8, 0x00, 0x01, 0x5B}, {0x05, 0x03, 0x00, 0xC8, 0x00, 0x01, 0x5B}); },
         {"BGP   Segment type   5", "BGP   Segment count  3 (4-byte AS numbers)", "BGP   AS number      13107201"},
         {"BGP   AS number      23456\n"}},
        {"an AGGREGATOR of 7 bytes is shown as bytes", "bgp-update-as2",
         [](auto& f) { replaceOnce(f, {0xC0, 0x07, 0x06}, {0xC0, 0x07, 0x05}); },
         {"BGP   Attr. type     7 (AGGREGATOR)"},
         {"BGP   Aggregator AS  23456"}},
        {"the NLRI of a family without prefixes here is bytes", "bgp-mp-prefixes",
         [](auto& f) { replaceOnce(f, {0x00, 0x02, 0x01, 0x00, 0x20}, {0x00, 0x02, 0x80, 0x00, 0x20}); },
         {"BGP   SAFI           128 (Labeled VPN unicast)", "BGP   NLRI           00.20.20.01.0D.B8.3F.20"},
         {"BGP   Prefix         2001:db8::\n"}},
        {"a DHCP option list without End runs to the datagram's end", "dhcp-ack",
         [](auto& f) { cutDatagram(f, f.size() - 1); },
         {"DHCP  DNS server     192.9.200.54"},
         {"(End)", "DATA"}},
        {"a DHCP option whose length passes the frame shows the bytes there are, and ends the list",
         "dhcp-discover", [](auto& f) { replaceOnce(f, {12, 5, 'o', 'r'}, {12, 200}); },
         {"DHCP  Option         12 (Host Name)", "DHCP  Length         200",
          "DHCP  Option bytes   6F.72.69.6F.6E.37.07.01"},
         {"Host name", "Requested opt", "(End)", "DATA"}},
        {"a BOOTP message cut in its server name shows the fixed fields there are", "dhcp-offer",
         [](auto& f) { cutDatagram(f, 42 + 100); },
         {"DHCP  Client MAC     08.00.20.07.0D.63 (orion)"},
         {"Boot file", "Magic cookie", "Option", "DATA"}},
        {"an NTP header cut in its origin timestamp", "ntp-server", [](auto& f) { cutDatagram(f, 42 + 30); },
         {"NTP   Reference time 2026-12-14 03:21:40.500000000 UTC", "NTP   Origin time    EE.C9.DF.6D.1F.9A"},
         {"Receive time", "Transmit time", "DATA"}},
        {"a kiss-o'-death message names its code", "ntp-server",
         [](auto& f) { replaceOnce(f, {0x24, 2, 10}, {0x24, 0, 10}), replaceOnce(f, {192, 9, 200, 1, 0xEE}, {'R', 'A', 'T', 'E'}); },
         {"NTP   Stratum        0 (unspecified or invalid)", "NTP   Kiss code      RATE"},
         {"Reference ID"}},
        {"a control message shows its first byte and leaves the rest as data", "ntp-client",
         [](auto& f) { f[42] = 0x26; },
         {"NTP   Mode           6 (control message)"},
         {"Stratum", "Transmit time"}},
        {"an LLDP TLV whose length passes the frame shows the bytes there are, and ends the walk", "lldp",
         [](auto& f) { replaceOnce(f, {0x0C, 0x0F, 'B', 'r'}, {0x0D, 0xFF}); },
         {"LLDP  TLV type       6 (System Description)", "LLDP  TLV length     511",
          "LLDP  TLV bytes      42.72.69.64.67.65.20.4F"},
         {"System descr.", "System caps", "End of LLDPDU", "DATA"}},
        {"a management address longer than its TLV leaves the next TLV found", "lldp",
         [](auto& f) { replaceOnce(f, {0x10, 0x16, 0x05, 0x01}, {0x10, 0x16, 0x30, 0x01}); },
         {"LLDP  Address length 48", "LLDP  TLV bytes      10.16.30.01.C0.09.C8.01",
          "LLDP  TLV type       127 (Organization Specific)", "LLDP  TLV type       0 (End of LLDPDU)"},
         {"Mgmt address", "Object ID"}},
        {"a configuration BPDU cut in its max age", "stp-config", [](auto& f) { f.resize(17 + 30); },
         {"STP   Message age    1.5 s", "STP   Max age        14"},
         {"Hello time", "Forward delay", "DATA"}},
        {"an MSTP BPDU whose version 3 length passes the frame shows its common part only", "stp-mstp",
         [](auto& f) { replaceOnce(f, {0x00, 0x00, 0x50, 0x00}, {0x00, 0x02, 0x00, 0x00}); },
         {"STP   Version 3 len  512", "STP   Remaining hops 20"},
         {"MSTI record", "DATA"}},
    };
}

class SpoiledFrames : public ::testing::TestWithParam<SpoiledCase> {
protected:
    static void SetUpTestSuite() {
        MessageBoxCapture boxes;
        ASSERT_EQ(globalVarsInit(), 1);
        ASSERT_EQ(loadedFiles().descriptionsLoaded, 1) << "PROTOCOL.PTC in the test's folder";
    }
    static void TearDownTestSuite() { globalVarsDestroy(); }
};

void PrintTo(const SpoiledCase& c, std::ostream* out) { *out << c.what; }

TEST_P(SpoiledFrames, StayInsideTheFrameAndShowWhatIsSound) {
    const SpoiledCase& c = GetParam();
    std::vector<uint8_t> frame = frameNamed(c.frame).bytes;
    c.spoil(frame);
    if (::testing::Test::HasFatalFailure()) return;

    std::vector<uint8_t> buffer;
    DecodeRequest request = sampleRequest(frame, buffer);
    request.detailLevel = NETSIFT_DETAIL_FULL;
    ASSERT_EQ(decodePacket(&request), 1);
    const auto lines = storedLines(request);
    ASSERT_LT(lines.size(), 255u) << "the list must end by the bytes, not by the line limit";

    std::string all;
    for (const auto& line : lines) {
        all += line.text + "\n";
        EXPECT_LE(line.text.size(), 55u) << line.text;
        EXPECT_GE(line.frameOffset, 0) << line.text;
        EXPECT_LT(line.frameOffset, static_cast<int>(frame.size())) << line.text;
        if (line.text.size() > 6) {
            EXPECT_LE(line.frameOffset + line.byteLength, static_cast<int>(frame.size())) << line.text;
        }
    }
    for (const auto& text : c.shown)
        EXPECT_NE(all.find(text + "\n"), std::string::npos) << "no line " << text << " in\n" << all;
    for (const auto& text : c.missing) EXPECT_EQ(all.find(text), std::string::npos) << text << " in\n" << all;
}

// A Linux cooked header's protocol below 0x0100 is one of Linux's packet types (4: 802.2
// LLC without a length), not an 802.3 length: what follows is data, not an LLC header cut
// after as many bytes as the type's number.
TEST(CookedCapture, ALinuxPacketTypeIsNotALength) {
    netsift_session* session = netsift_open(".", nullptr);
    ASSERT_NE(session, nullptr);
    for (int linkType : {NETSIFT_LINKTYPE_LINUX_SLL, NETSIFT_LINKTYPE_LINUX_SLL2}) {
        std::vector<uint8_t> frame;
        if (linkType == NETSIFT_LINKTYPE_LINUX_SLL)
            frame = {0x00, 0x04, 0x00, 0x01, 0x00, 0x06, 0x08, 0x00, 0x20, 0x07, 0x0D, 0x63, 0x00, 0x00, 0x00, 0x04};
        else
            frame = {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x04, 0x06,
                     0x08, 0x00, 0x20, 0x07, 0x0D, 0x63, 0x00, 0x00};
        const std::vector<uint8_t> llc = {0x42, 0x42, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};
        frame.insert(frame.end(), llc.begin(), llc.end());
        std::vector<uint8_t> buffer;
        DecodeRequest request = sampleRequest(frame, buffer);
        request.detailLevel = NETSIFT_DETAIL_FULL;
        ASSERT_EQ(netsift_decode_link(session, &request, linkType), 1) << linkType;
        std::string all;
        for (const auto& line : storedLines(request)) all += line.text + "\n";
        EXPECT_NE(all.find("DATA  Data   0/"), std::string::npos) << all;
        EXPECT_EQ(all.find("LLC"), std::string::npos) << all;
    }
    netsift_close(session);
}

INSTANTIATE_TEST_SUITE_P(Lan, SpoiledFrames, ::testing::ValuesIn(spoiledCases()),
                         [](const ::testing::TestParamInfo<SpoiledCase>& info) {
                             std::string name = std::string(info.param.frame) + "_" + std::to_string(info.index);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace netsift::testing
