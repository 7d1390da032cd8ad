// One set of rules for capture files: siftcap and the page's module read the same table of
// hostile files and must give the same frames, lengths, times and fault messages, the ones
// the table states. Times cover the whole range a file can hold: unsigned pcap seconds,
// pcapng stamps with any resolution and offset, and fractions that are not below a second.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "capture/capture_time.h"
#include "capture_bytes.h"
#include "capture_index.h"
#include "siftcap_fixture.h"

namespace siftcap::testing {
namespace {

struct ExpectedFrame {
    std::string time;
    uint32_t length;
    uint32_t originalLength;
};

struct RuleCase {
    const char* name;
    Bytes bytes;
    std::vector<ExpectedFrame> frames;
    std::string fault;  // empty when the file reads to its end
};

constexpr int64_t kInt64Min = INT64_MIN;
constexpr int64_t kInt64Max = INT64_MAX;
constexpr uint8_t kSeconds = 0;        // if_tsresol 10^0
constexpr uint8_t kMicroseconds = 6;   // if_tsresol 10^-6

// A pcapng file of one frame stamped `stamp` on an interface of the given resolution and offset.
Bytes stampedPcapng(uint8_t resolution, int64_t offset, uint64_t stamp) {
    return Pcapng().timedInterface(resolution, offset).enhanced(0, stamp, frameOf(60, 1)).bytes();
}

std::vector<RuleCase> ruleCases() {
    const Bytes a = frameOf(60, 1);
    const Bytes b = frameOf(61, 2);
    return {
        // pcap seconds are unsigned: up to 2106-02-07.
        {"pcap seconds past 2038", Pcap().record(0x80000000u, 0, a).record(0xFFFFFFFFu, 999999, b).bytes(),
         {{"2038-01-19T03:14:08.000000Z", 60, 60}, {"2106-02-07T06:28:15.999999Z", 61, 61}}, ""},
        {"big-endian nanosecond pcap past 2038", Pcap(65535, true, true).record(2177452800u, 999999999, a).bytes(),
         {{"2039-01-01T00:00:00.999999Z", 60, 60}}, ""},
        // A fraction that is not below one second makes no calendar time.
        {"all-ones pcap stamp", Pcap().record(0xFFFFFFFFu, 0xFFFFFFFFu, a).bytes(),
         {{"out-of-range:4294967295.4294967295", 60, 60}}, ""},
        {"nanosecond fraction of a whole second", Pcap(65535, true).record(100, 1000000000, a).bytes(),
         {{"out-of-range:100.1000000", 60, 60}}, ""},
        // The snap length does not cut what a record holds.
        {"pcap record longer than the snap length", Pcap(40).record(1, 0, a).record(2, 0, Bytes(b.begin(), b.begin() + 30), 61).bytes(),
         {{"1970-01-01T00:00:01.000000Z", 60, 60}, {"1970-01-01T00:00:02.000000Z", 30, 61}}, ""},
        {"pcapng packet longer than the snap length", Pcapng().interface(1, 40).enhanced(0, 5000000, a).bytes(),
         {{"1970-01-01T00:00:05.000000Z", 60, 60}}, ""},
        {"pcap frame above the largest length", Pcap().record(1, 0, a).record(2, 0, frameOf(262145, 3)).bytes(),
         {{"1970-01-01T00:00:01.000000Z", 60, 60}},
         "frame 2: cut or corrupt: invalid packet capture length 262145, bigger than maximum of 262144"},
        // A block must end with the length it starts with.
        {"trailing length differs", Pcapng().interface(1, 0).enhanced(0, 1000000, a).enhancedWithTrailer(2000000, b, 999).enhanced(0, 3000000, a).bytes(),
         {{"1970-01-01T00:00:01.000000Z", 60, 60}},
         "frame 2: cut or corrupt: a block's length is 96 at its start and 999 at its end"},
        {"block above the largest", Pcapng().interface(1, 0).other(0x80000001, 16 * 1024 * 1024 - 8).bytes(), {},
         "frame 1: cut or corrupt: block length 16777220 is too large (the largest is 16777216)"},
        // Each section has its own byte order and its own interfaces.
        {"second section in the other byte order",
         Pcapng().interface(1, 0).enhanced(0, 1000000, a).section(true).interface(1, 0).enhanced(0, 2000000, b).bytes(),
         {{"1970-01-01T00:00:01.000000Z", 60, 60}, {"1970-01-01T00:00:02.000000Z", 61, 61}}, ""},
        {"big-endian first, then little-endian",
         Pcapng(true).timedInterface(kMicroseconds, 3600).enhanced(0, 1, a).section(false).interface(1, 0).enhanced(0, 7, b).bytes(),
         {{"1970-01-01T01:00:00.000001Z", 60, 60}, {"1970-01-01T00:00:00.000007Z", 61, 61}}, ""},
        // pcapng stamps and offsets over their whole range.
        {"stamp in seconds of 10^13", stampedPcapng(kSeconds, 0, 10000000000000u), {{"out-of-range:10000000000000.000000", 60, 60}}, ""},
        {"all-ones stamp in seconds", stampedPcapng(kSeconds, 0, UINT64_MAX), {{"out-of-range:>9223372036854775807", 60, 60}}, ""},
        {"all-ones stamp brought back by the lowest offset", stampedPcapng(kSeconds, kInt64Min, UINT64_MAX),
         {{"out-of-range:9223372036854775807.000000", 60, 60}}, ""},
        {"largest offset", stampedPcapng(kMicroseconds, kInt64Max, 5000001), {{"out-of-range:>9223372036854775807", 60, 60}}, ""},
        {"lowest offset", stampedPcapng(kMicroseconds, kInt64Min, 0), {{"out-of-range:-9223372036854775808.000000", 60, 60}}, ""},
        {"offset before 1970", stampedPcapng(kMicroseconds, -2, 1500000), {{"1969-12-31T23:59:59.500000Z", 60, 60}}, ""},
        {"first second of year 0", stampedPcapng(kSeconds, -62167219200, 0), {{"0000-01-01T00:00:00.000000Z", 60, 60}}, ""},
        {"a second before year 0", stampedPcapng(kSeconds, -62167219201, 0), {{"out-of-range:-62167219201.000000", 60, 60}}, ""},
        {"last second of year 9999", stampedPcapng(kMicroseconds, 253402300799, 999999), {{"9999-12-31T23:59:59.999999Z", 60, 60}}, ""},
        {"year 10000", stampedPcapng(kSeconds, 253402300800, 0), {{"out-of-range:253402300800.000000", 60, 60}}, ""},
        {"leap days", Pcapng().interface(1, 0, {{9, {kSeconds}}})
                          .enhanced(0, 951782400, a)     // 2000-02-29
                          .enhanced(0, 4107542399, a)    // 2100-02-28T23:59:59, in a year without one
                          .enhanced(0, 4107542400, a)    // the next second
                          .bytes(),
         {{"2000-02-29T00:00:00.000000Z", 60, 60}, {"2100-02-28T23:59:59.000000Z", 60, 60}, {"2100-03-01T00:00:00.000000Z", 60, 60}}, ""},
    };
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(SiftcapTest, SiftcapAndThePagesReaderFollowOneSetOfCaptureRules) {
    for (const RuleCase& c : ruleCases()) {
        SCOPED_TRACE(c.name);
        writeBytes(path("case"), c.bytes);
        const auto run = siftcap({"--json", "-x", path("case")});
        EXPECT_EQ(run.exitCode, c.fault.empty() ? 0 : 6);
        EXPECT_EQ(run.err, c.fault.empty() ? "" : "siftcap: " + path("case") + ": " + c.fault + "\n");
        const auto objects = jsonLines(run.out);

        const netsift::web::CaptureIndex index = netsift::web::indexCapture(c.bytes);
        EXPECT_EQ(index.fault, c.fault);

        ASSERT_EQ(objects.size(), c.frames.size());
        ASSERT_EQ(index.frames.size(), c.frames.size());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const ExpectedFrame& expected = c.frames[i];
            EXPECT_EQ(objects[i].at("time").text, expected.time);
            EXPECT_EQ(objects[i].at("length").number, expected.length);
            const double original = objects[i].has("original_length") ? objects[i].at("original_length").number
                                                                        : objects[i].at("length").number;
            EXPECT_EQ(original, expected.originalLength);

            const netsift::web::IndexedFrame& frame = index.frames[i];
            char time[netsift::capture::kCaptureTimeTextSize];
            netsift::capture::formatCaptureTime(frame.time, time);
            EXPECT_EQ(time, expected.time);
            EXPECT_EQ(frame.capturedLength, expected.length);
            EXPECT_EQ(frame.originalLength, expected.originalLength);
            // Both show the same bytes: siftcap's dump of them is the frame's hex dump.
            const Bytes data(c.bytes.begin() + frame.offset, c.bytes.begin() + frame.offset + frame.capturedLength);
            EXPECT_EQ(texts(objects[i]), hexDumpLines(data));
        }
    }
}

// The text and summary forms carry the same time text as JSON, odd times included.
TEST_F(SiftcapTest, AnOddTimeShowsAsSuchInEveryForm) {
    writeBytes(path("odd.pcapng"), stampedPcapng(kSeconds, 0, UINT64_MAX));
    const auto text = siftcap({"-x", path("odd.pcapng")});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(splitLines(text.out).front(), "frame 1, out-of-range:>9223372036854775807, 60 bytes");
    const auto summary = siftcap({"-s", "--width", "40", path("odd.pcapng")});
    EXPECT_EQ(summary.exitCode, 0);
    EXPECT_TRUE(summary.out.starts_with("1 out-of-range:>9223372036854775807 MAC ")) << summary.out;
}

// A pcapng file may mix link types: each frame is decoded and filtered as its own
// interface's link type says, and one without a description is shown as data.
TEST_F(SiftcapTest, EachFrameIsDecodedAndFilteredByItsInterfacesLinkType) {
    const Bytes dns = udpFrame(1024, 53, "query");
    const Bytes snmp = udpFrame(2000, 161, "get");
    const Bytes rawDns(dns.begin() + 14, dns.end());
    const Bytes rawSnmp(snmp.begin() + 14, snmp.end());
    constexpr uint16_t kEthernet = 1, kRawIp = 101, kUser0 = 147;
    writeBytes(path("mixed.pcapng"), Pcapng()
                                         .interface(kEthernet, 0)
                                         .interface(kRawIp, 0)
                                         .interface(kUser0, 0)
                                         .enhanced(0, 1000000, dns)
                                         .enhanced(1, 2000000, rawDns)
                                         .enhanced(0, 3000000, snmp)
                                         .enhanced(1, 4000000, rawSnmp)
                                         .enhanced(2, 5000000, rawDns)
                                         .enhanced(2, 6000000, rawSnmp)
                                         .bytes());
    const auto all = siftcap({"-s", "--width", "40", path("mixed.pcapng")});
    EXPECT_EQ(all.exitCode, 9);
    EXPECT_EQ(splitLines(all.out), (std::vector<std::string>{
                                       "1 1970-01-01T00:00:01.000000Z UDP   10.0.0.1.1024 > 10.0.0.2.53(domain",
                                       "2 1970-01-01T00:00:02.000000Z UDP   10.0.0.1.1024 > 10.0.0.2.53(domain",
                                       "3 1970-01-01T00:00:03.000000Z UDP   10.0.0.1.2000 > 10.0.0.2.161(snmp)",
                                       "4 1970-01-01T00:00:04.000000Z UDP   10.0.0.1.2000 > 10.0.0.2.161(snmp)",
                                       "5 1970-01-01T00:00:05.000000Z LINK  link type 147 not decoded",
                                       "6 1970-01-01T00:00:06.000000Z LINK  link type 147 not decoded"}));
    EXPECT_EQ(splitLines(all.err), (std::vector<std::string>{
                                       "siftcap: 2 of 6 frames not decoded (link type not described), shown as data"}));

    // The filter reads the link header of each frame's own type.
    // A link type the filter cannot read passes none of its frames, and says so once.
    const auto filtered = siftcap({"-s", "--width", "40", "-f", "udp port 161", path("mixed.pcapng")});
    EXPECT_EQ(filtered.exitCode, 0);
    EXPECT_EQ(splitLines(filtered.out), (std::vector<std::string>{
                                            "3 1970-01-01T00:00:03.000000Z UDP   10.0.0.1.2000 > 10.0.0.2.161(snmp)",
                                            "4 1970-01-01T00:00:04.000000Z UDP   10.0.0.1.2000 > 10.0.0.2.161(snmp)"}));
    const auto filteredErr = splitLines(filtered.err);
    ASSERT_EQ(filteredErr.size(), 1u) << filtered.err;
    EXPECT_TRUE(filteredErr[0].starts_with("siftcap: " + path("mixed.pcapng") +
                                           ": filter \"udp port 161\" does not apply to link type 147: "))
        << filteredErr[0];
    EXPECT_TRUE(filteredErr[0].ends_with("; its frames are left out")) << filteredErr[0];
}

}  // namespace
}  // namespace siftcap::testing
