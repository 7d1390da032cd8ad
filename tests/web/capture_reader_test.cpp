// The capture reader of siftcap and the page's module reads files without libpcap. Where
// libpcap's rules are sound the reader must see what it sees: the seed captures, every cut
// of them and hand-made pcapng files are read both ways and compared.
#include <gtest/gtest.h>
#include <pcap/pcap.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture_bytes.h"
#include "capture_index.h"
#include "capture/byte_source.h"

namespace netsift::web {
namespace {

using siftcap::testing::Bytes;
using siftcap::testing::frameOf;
using siftcap::testing::Pcapng;

// One frame as any of the three readers reports it. The defaulted equality compares both lengths,
// the stamp as seconds plus microseconds, and the bytes, so comparing two frame vectors checks
// every field of every frame.
struct Frame {
    uint32_t capturedLength;
    uint32_t originalLength;
    int64_t seconds;
    uint32_t microseconds;
    Bytes data;
    bool operator==(const Frame&) const = default;
};

// gtest calls this to print a Frame in failure output. It leaves out the data bytes, so a mismatch
// on a 1514-byte frame shows only its lengths and time.
void PrintTo(const Frame& f, std::ostream* out) {
    *out << "{" << f.capturedLength << " of " << f.originalLength << " at " << f.seconds << "." << f.microseconds << "}";
}

// Common result of the three readers, so their outputs can be compared field by field.
struct Reading {
    bool capture = false;  // the file was taken for a capture
    std::vector<Frame> frames;
    bool fault = false;  // reading stopped before the end of the file
    std::string message;
};

// libpcap is asked for microsecond stamps, so tv_usec can be compared directly with the index's
// microseconds whatever the file's own resolution.
Reading readWithLibpcap(const Bytes& bytes) {
    Reading reading;
    // fmemopen refuses a buffer of 0 bytes; an empty file then is an empty stream.
    std::FILE* stream = bytes.empty() ? std::tmpfile() : fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    char error[PCAP_ERRBUF_SIZE] = "";
    pcap_t* capture = pcap_fopen_offline_with_tstamp_precision(stream, PCAP_TSTAMP_PRECISION_MICRO, error);
    // When libpcap refuses the file, the stream is closed here. On success pcap_close closes it at
    // the end instead.
    if (!capture) {
        std::fclose(stream);
        reading.message = error;
        return reading;
    }
    reading.capture = true;
    for (;;) {
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        const int result = pcap_next_ex(capture, &header, &data);
        // For a file read offline, PCAP_ERROR_BREAK marks a clean end. Any other result but 1 is a
        // read failure, such as a cut frame, and keeps libpcap's own wording as the fault.
        if (result == PCAP_ERROR_BREAK) break;
        if (result != 1) {
            reading.fault = true;
            reading.message = pcap_geterr(capture);
            break;
        }
        // The bytes are copied at once, because libpcap's data pointer is only good until the next
        // pcap_next_ex call.
        reading.frames.push_back({header->caplen, header->len, header->ts.tv_sec, static_cast<uint32_t>(header->ts.tv_usec),
                                  Bytes(data, data + header->caplen)});
    }
    pcap_close(capture);
    return reading;
}

// The index holds offsets into the file, not copies, so each frame's bytes are sliced out of the
// input here. A fault only counts for a file taken as a capture, as with libpcap, where a refused
// file has a message but no fault.
Reading readWithIndex(const Bytes& bytes) {
    Reading reading;
    const CaptureIndex index = indexCapture(bytes);
    reading.capture = index.format != CaptureFormat::kNone;
    reading.fault = reading.capture && !index.fault.empty();
    reading.message = index.fault;
    for (const IndexedFrame& f : index.frames) {
        // The sum is widened to 64 bits so a large offset plus length cannot wrap and slip past
        // the check before the slice below.
        EXPECT_LE(uint64_t{f.offset} + f.capturedLength, bytes.size()) << "a frame runs past the end of the file";
        reading.frames.push_back({f.capturedLength, f.originalLength, f.time.seconds, f.time.microseconds,
                                  Bytes(bytes.begin() + f.offset, bytes.begin() + f.offset + f.capturedLength)});
    }
    return reading;
}

// siftcap's way of reading: the file as a stream, read as it goes.
Reading readWithStream(const Bytes& bytes) {
    // The stream is set up exactly as for libpcap, including the temporary file that stands in for
    // an empty input. The captured length is taken from the size of the frame's data.
    Reading reading;
    std::FILE* stream = bytes.empty() ? std::tmpfile() : fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    capture::StreamSource source(stream);
    capture::CaptureReader reader(source);
    reading.capture = reader.format() != CaptureFormat::kNone;
    capture::CapturedFrame frame;
    while (reader.next(frame)) {
        reading.frames.push_back({static_cast<uint32_t>(frame.data.size()), frame.originalLength, frame.time.seconds,
                                  frame.time.microseconds, Bytes(frame.data.begin(), frame.data.end())});
    }
    // The fault is read only after next() has returned false, because that is where the reader
    // stops.
    reading.fault = reading.capture && !reader.fault().empty();
    reading.message = reader.fault();
    std::fclose(stream);
    return reading;
}

// Both readers agree on the file; for pcap files a fault after the header is worded as
// libpcap words it, so the page's message is siftcap's.
void expectSameReading(const Bytes& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    const Reading expected = readWithLibpcap(bytes);
    const Reading actual = readWithIndex(bytes);
    // If the two readers disagree on whether this is a capture at all, comparing frames means
    // nothing, so the case stops here.
    ASSERT_EQ(actual.capture, expected.capture) << "libpcap: " << expected.message << "; index: " << actual.message;
    EXPECT_EQ(actual.frames, expected.frames);
    EXPECT_EQ(actual.fault, expected.fault) << "libpcap: " << expected.message << "; index: " << actual.message;
    // siftcap reads the same file as a stream, with the same reader: the same in every way.
    const Reading streamed = readWithStream(bytes);
    EXPECT_EQ(streamed.capture, actual.capture);
    EXPECT_EQ(streamed.frames, actual.frames);
    EXPECT_EQ(streamed.message, actual.message);
    if (!expected.capture) {
        EXPECT_TRUE(actual.message.starts_with("not a pcap or pcapng capture: ")) << actual.message;
    } else if (expected.fault && bytes.size() >= 4 && bytes[0] != 0x0A) {
        EXPECT_EQ(actual.message, "frame " + std::to_string(expected.frames.size() + 1) + ": cut or corrupt: " + expected.message);
    }
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // An istreambuf_iterator built by default marks end of input, so the whole file is read as raw
    // bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// An 8-byte option value, used below for the pcapng timestamp offset option (code 14).
Bytes option8(uint64_t v) { return Pcapng().option64(v); }

TEST(CaptureReader, SeedCapturesAndEveryCutOfThemReadAsLibpcapReadsThem) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NETSIFT_CAPTURE_SEEDS)) {
        const Bytes whole = readFile(entry.path());
        ++files;
        // Every prefix from 0 bytes up to the whole file is read, so every cut point inside
        // headers, block lengths and frame data is checked.
        for (size_t size = 0; size <= whole.size(); ++size) {
            expectSameReading(Bytes(whole.begin(), whole.begin() + size),
                              entry.path().filename().string() + " cut to " + std::to_string(size) + " bytes");
        }
    }
    // Requiring at least five seed files makes a missing or wrong seed folder fail instead of
    // passing with nothing compared.
    EXPECT_GE(files, 5u);
}

TEST(CaptureReader, PcapngCasesReadAsLibpcapReadsThem) {
    const Bytes a = frameOf(60, 1), b = frameOf(61, 2), c = frameOf(1514, 3);
    // Option 9 is the pcapng time resolution: with the high bit set its value is a power of 2,
    // otherwise a power of 10. For 0x80|20 the stamp (1765000000 << 20) + 524288 is 1765000000 s
    // plus 524288/2^20, which is 0.5 s or 500000 µs. For milliseconds with offset 1000,
    // 1765000000123 ms becomes 1765001000.123 s.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"little-endian, microsecond stamps", Pcapng().interface(1, 65535).enhanced(0, 1765000000123456, a).enhanced(0, 1765000001000001, b).bytes()},
        {"big-endian", Pcapng(true).interface(1, 65535).enhanced(0, 1765000000123456, a).bytes()},
        {"nanosecond stamps", Pcapng().interface(1, 0, {{9, {9}}}).enhanced(0, 1765000000123456789, a).bytes()},
        {"stamps in 2^-20 seconds", Pcapng().interface(1, 0, {{9, {0x80 | 20}}}).enhanced(0, (uint64_t{1765000000} << 20) + 524288, a).bytes()},
        {"stamps in 2^-40 seconds", Pcapng().interface(1, 0, {{9, {0x80 | 40}}}).enhanced(0, (uint64_t{5000} << 40) + 0xFFFFFFFFFF, a).bytes()},
        {"stamps in picoseconds", Pcapng().interface(1, 0, {{9, {12}}}).enhanced(0, 1765000123456789012, a).bytes()},
        {"stamps in milliseconds with an offset", Pcapng().interface(1, 0, {{9, {3}}, {14, option8(1000)}}).enhanced(0, 1765000000123, a).bytes()},
        {"cut frame", Pcapng().interface(1, 64).enhanced(0, 5, Bytes(a.begin(), a.begin() + 40), 60).bytes()},
        {"simple packet blocks, cut by the snap length", Pcapng().interface(1, 64).simple(60, a).simple(1514, Bytes(c.begin(), c.begin() + 64)).bytes()},
        {"other blocks between frames", Pcapng().other(5).interface(1, 0).other(0x80000001).enhanced(0, 7, a).other(4).bytes()},
        {"empty frame", Pcapng().interface(1, 0).enhanced(0, 7, {}, 60).bytes()},
        {"second section starts its interfaces again", Pcapng().interface(1, 0).enhanced(0, 1, a).section().interface(1, 0).enhanced(0, 2, b).bytes()},
        {"frame before any interface", Pcapng().enhanced(0, 1, a).bytes()},
        {"frame of an interface not described", Pcapng().interface(1, 0).enhanced(1, 1, a).bytes()},
        {"interface of an earlier section", Pcapng().interface(1, 0).interface(1, 0).section().interface(1, 0).enhanced(1, 1, a).bytes()},
        {"captured length past its block", Pcapng().interface(1, 0).enhanced(0, 1, a, 60, 200).bytes()},
        {"not a capture: a section without byte-order magic", Bytes{0x0A, 0x0D, 0x0D, 0x0A, 28, 0, 0, 0, 1, 2, 3, 4}},
    };
    for (const auto& [name, bytes] : cases) expectSameReading(bytes, name);
}

// libpcap takes one link type for a whole file; the page decodes each frame by its own
// interface's type, so a file that mixes them is read, not refused.
TEST(CaptureReader, EachFrameKeepsItsInterfacesLinkType) {
    // Interface numbers count within a section. In the first section interface 1 has link type 101
    // and interface 0 has link type 1. The second section starts again, so its interface 0 has
    // link type 113.
    const CaptureIndex index = indexCapture(
        Pcapng().interface(1, 0).interface(101, 0).enhanced(1, 1, frameOf(40, 1)).enhanced(0, 2, frameOf(60, 2)).section()
            .interface(113, 0).enhanced(0, 3, frameOf(50, 3)).bytes());
    EXPECT_EQ(index.fault, "");
    ASSERT_EQ(index.frames.size(), 3u);
    EXPECT_EQ(index.frames[0].linkType, 101u);
    EXPECT_EQ(index.frames[1].linkType, 1u);
    EXPECT_EQ(index.frames[2].linkType, 113u);
}

// Above 2^-44 seconds a fraction times 10^6 no longer fits 64 bits; libpcap's own
// conversion overflows there (it reads the last stamp below as .575 seconds).
TEST(CaptureReader, FinestBinaryStampsKeepTheirMicroseconds) {
    // Each fraction is counted in 2^-shift seconds. Half of 2^50, that is 2^49, gives 500000. 2^50
    // − 1 gives 999999, so the value is cut, not rounded. 2^62 + 2^61 out of 2^63 gives 750000.
    const struct {
        unsigned shift;
        uint64_t fraction;
        uint32_t microseconds;
    } cases[] = {
        {50, (uint64_t{1} << 49), 500000},
        {50, (uint64_t{1} << 50) - 1, 999999},
        {63, (uint64_t{1} << 63) - 1, 999999},
        {63, (uint64_t{1} << 62) + (uint64_t{1} << 61), 750000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shift);
        const uint64_t seconds = c.shift == 63 ? 1 : 7;  // 2^63 units make one second; two would not fit
        const uint64_t stamp = (seconds << c.shift) + c.fraction;
        const CaptureIndex index = indexCapture(
            Pcapng().interface(1, 0, {{9, {static_cast<uint8_t>(0x80 | c.shift)}}}).enhanced(0, stamp, frameOf(60, 1)).bytes());
        ASSERT_EQ(index.frames.size(), 1u);
        EXPECT_EQ(index.frames[0].time.seconds, static_cast<int64_t>(seconds));
        EXPECT_EQ(index.frames[0].time.microseconds, c.microseconds);
    }
}

// Each case reads some frames and then stops. Every frame read before the fault is kept, and the
// fault names the frame number that would have come next.
TEST(CaptureReader, FaultsNameTheFrameAndKeepTheFramesBefore) {
    const Bytes a = frameOf(60, 1);
    Bytes huge = Pcapng().interface(1, 0).enhanced(0, 1, a).enhanced(0, 2, frameOf(300000, 2)).bytes();
    const struct {
        const char* name;
        Bytes bytes;
        size_t frames;
        const char* fault;
    } cases[] = {
        {"frame above the largest length", huge, 1, "frame 2: cut or corrupt: invalid packet capture length 300000, bigger than maximum of 262144"},
        {"block length not a multiple of 4", [&] { Bytes b = Pcapng().interface(1, 0).enhanced(0, 1, a).bytes(); b.insert(b.end(), {6, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0}); return b; }(), 1,
         "frame 2: cut or corrupt: block length 13 is not valid"},
        {"unknown time resolution", Pcapng().interface(1, 0).enhanced(0, 1, a).interface(1, 0, {{9, {20}}}).bytes(), 1,
         "frame 2: cut or corrupt: time resolution 10^-20 is not supported"},
        {"no interface described", Pcapng().other(5).bytes(), 0, "not a pcap or pcapng capture: the capture has no interface description block"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, 0, "not a pcap or pcapng capture: unknown file format"},
        {"three bytes", Bytes{0xD4, 0xC3, 0xB2}, 0, "not a pcap or pcapng capture: truncated dump file; tried to read 4 file header bytes, only got 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureIndex index = indexCapture(c.bytes);
        EXPECT_EQ(index.frames.size(), c.frames);
        EXPECT_EQ(index.fault, c.fault);
    }
}

}  // namespace
}  // namespace netsift::web
