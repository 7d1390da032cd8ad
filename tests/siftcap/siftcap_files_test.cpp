// siftcap over capture files: formats, cut and empty frames, link types, broken inputs.
#include <fcntl.h>
#include <pcap/pcap.h>
#include <sys/stat.h>
#include <unistd.h>

#include "siftcap_fixture.h"

namespace siftcap::testing {
namespace {

constexpr time_t kStart = 1797187198;  // 2026-12-13T18:39:58Z

// Builds a frame stamped kStart plus the given seconds and microseconds. Callers pass
// originalLength only for a frame the capture cut; the rest leave it 0, and their JSON then has no
// original_length key.
CapturedFrame at(std::vector<uint8_t> bytes, int second, int micros, uint32_t originalLength = 0) {
    CapturedFrame frame;
    frame.bytes = std::move(bytes);
    frame.originalLength = originalLength;
    frame.time.tv_sec = kStart + second;
    frame.time.tv_usec = micros;
    return frame;
}

// A whole frame, a frame the capture cut at 40 of 100 bytes, and an empty frame.
std::vector<CapturedFrame> mixedFrames() {
    auto whole = udpFrame(1024, 53, "query");
    // 58 payload bytes make a 100-byte frame, the original length that mixedFrames passes for it;
    // resizing to 40 keeps only its first 40 bytes as captured.
    auto cut = udpFrame(2000, 161, std::string(58, 'x'));
    cut.resize(40);
    // The first two frames share a second: its date is composed once, the microseconds each time.
    return {at(whole, 0, 123456), at(cut, 0, 5, 100), at({}, 2, 999999)};
}

// Shared by the pcap, pcapng and standard-input runs, so all three must give exactly the same JSON
// for mixedFrames().
void expectMixedFramesJson(const std::vector<JsonValue>& objects) {
    const auto frames = mixedFrames();
    ASSERT_EQ(objects.size(), 3u);
    const char* times[] = {"2026-12-13T18:39:58.123456Z", "2026-12-13T18:39:58.000005Z", "2026-12-13T18:40:00.999999Z"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& object = objects[i];
        // Frame numbers count from 1 in file order; JSON numbers are compared as doubles.
        EXPECT_EQ(object.at("frame").number, i + 1);
        EXPECT_EQ(object.at("time").text, times[i]);
        EXPECT_EQ(object.at("length").number, frames[i].bytes.size());
        EXPECT_EQ(SiftcapTest::texts(object), hexDumpLines(frames[i].bytes));
        // In hex mode a line is plain text, with no layer, offset or mask keys.
        for (const auto& line : object.at("lines").items) EXPECT_EQ(line.keys(), std::vector<std::string>{"text"});
    }
    // Key order is part of the output: original_length appears only for the cut frame, and only
    // between length and lines.
    EXPECT_EQ(objects[0].keys(), (std::vector<std::string>{"frame", "time", "length", "lines"}));
    EXPECT_EQ(objects[1].keys(), (std::vector<std::string>{"frame", "time", "length", "original_length", "lines"}));
    EXPECT_EQ(objects[1].at("original_length").number, 100);
    // The empty frame still gets an object, but its lines array is empty.
    EXPECT_TRUE(objects[2].at("lines").items.empty());
}

// The same frames written through both writers must read back alike in JSON and in the text form.
TEST_F(SiftcapTest, PcapAndPcapngGiveTheSameFramesAndTimes) {
    writePcap(path("mixed.pcap"), DLT_EN10MB, mixedFrames());
    writePcapng(path("mixed.pcapng"), DLT_EN10MB, mixedFrames());
    for (const char* name : {"mixed.pcap", "mixed.pcapng"}) {
        SCOPED_TRACE(name);
        auto json = siftcap({"--json", "--mode", "hex", path(name)});
        EXPECT_EQ(json.exitCode, 0);
        EXPECT_EQ(json.err, "");
        expectMixedFramesJson(jsonLines(json.out));

        auto text = siftcap({"-x", path(name)});
        EXPECT_EQ(text.exitCode, 0);
        EXPECT_EQ(text.err, "");
        auto frames = mixedFrames();
        // The text header has the form "frame N, time, L bytes". A cut frame adds "of" and its
        // original length, and an empty frame adds "empty frame" with no dump lines. A blank line
        // separates frames.
        std::string expected = "frame 1, 2026-12-13T18:39:58.123456Z, 47 bytes\n";
        for (const auto& line : hexDumpLines(frames[0].bytes)) expected += line + "\n";
        expected += "\nframe 2, 2026-12-13T18:39:58.000005Z, 40 bytes of 100\n";
        for (const auto& line : hexDumpLines(frames[1].bytes)) expected += line + "\n";
        expected += "\nframe 3, 2026-12-13T18:40:00.999999Z, 0 bytes, empty frame\n";
        EXPECT_EQ(text.out, expected);
    }
}

// "-" names standard input; the child's standard input is the pcapng file, so it is read without
// seeking by name.
TEST_F(SiftcapTest, StandardInputReadsLikeAFile) {
    writePcapng(path("mixed.pcapng"), DLT_EN10MB, mixedFrames());
    ProgramRun run;
    run.args = {SIFTCAP_PATH, "--json", "-x", "-"};
    run.stdinPath = path("mixed.pcapng");
    auto result = runProgram(run);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    expectMixedFramesJson(jsonLines(result.out));
}

// The frame is 70000 bytes and fully captured, so only decoding is limited, to the first 65535
// bytes.
TEST_F(SiftcapTest, FramesOverTheRequestLimitAreDecodedOverTheirFirst65535Bytes) {
    std::vector<uint8_t> big(70000);
    // i * 7 wraps modulo 256, so the bytes vary along the frame.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    writePcap(path("big.pcap"), DLT_EN10MB, {at(big, 0, 0)});

    auto text = siftcap({"-x", "--max-lines", "3", path("big.pcap")});
    EXPECT_EQ(text.exitCode, 0);
    const auto lines = splitLines(text.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "frame 1, 2026-12-13T18:39:58.000000Z, 70000 bytes, decoded over the first 65535");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), hexDumpLines(big, 3));

    auto json = jsonLines(siftcap({"--json", "-x", path("big.pcap")}).out);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0].at("length").number, 70000);
    // The capture holds all 70000 bytes, so the limit shows as decoded_length and not as
    // original_length.
    EXPECT_EQ(json[0].at("decoded_length").number, 65535);
    EXPECT_FALSE(json[0].has("original_length"));
    EXPECT_EQ(json[0].at("lines").items.size(), 255u);
}

// Frames of a link type the data files do not describe: a dump shows them as any other;
// a decode shows a note and the hex dump, a summary the note. Every frame is shown and
// counted, the run says how many were not decoded and exits with 9, unless a fault gave
// another code first.
TEST_F(SiftcapTest, LinkTypesWithoutADescriptionAreShownAsData) {
    const auto radio = udpFrame(1, 2, "radio");
    // Two inputs in one run: three 802.11 frames and then two Ethernet frames.
    writePcap(path("radio.pcap"), DLT_IEEE802_11, {at(radio, 0, 0), at(radio, 1, 0), at(radio, 2, 0)});
    writePcap(path("ether.pcap"), DLT_EN10MB, {at(udpFrame(1, 2, "a"), 0, 0), at(udpFrame(1, 2, "b"), 1, 0)});
    // 105 is the numeric value of DLT_IEEE802_11.
    const std::string note = "LINK  link type 105 (IEEE802_11) not decoded";
    const std::string time = "2026-12-13T18:39:58.000000Z";
    // The tally counts across the whole run: 3 radio frames out of 5 frames in both files.
    const std::string tally = "siftcap: 3 of 5 frames not decoded (link type not described), shown as data\n";
    // Puts the note line in front of the expected dump lines, as decode modes show them.
    auto withNote = [&](std::vector<std::string> lines) {
        lines.insert(lines.begin(), note);
        return lines;
    };
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> firstFrame;  // the lines of the first radio frame
        int exitCode;
        std::string err;
    };
    // Dump modes (-x, -A) treat the radio frames like any other, so they exit 0 with no tally.
    // Every decoding mode shows the note and exits 9.
    const std::vector<Case> cases = {
        {{"-x"}, hexDumpLines(radio), 0, ""},
        {{"-A"}, {}, 0, ""},  // compared with the Ethernet run below
        {{}, withNote(hexDumpLines(radio)), 9, tally},
        {{"--detail", "full", "--titles", "off"}, withNote(hexDumpLines(radio)), 9, tally},
        {{"--max-lines", "2"}, withNote(hexDumpLines(radio, 1)), 9, tally},
        {{"--max-lines", "1"}, {note}, 9, tally},
        {{"--width", "20"}, withNote(hexDumpLines(radio)), 9, tally},
        {{"-s"}, {"1 " + time + " " + note}, 9, tally},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        auto args = c.options;
        args.push_back(path("radio.pcap"));
        args.push_back(path("ether.pcap"));
        const auto result = siftcap(args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        auto out = splitLines(result.out);
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out[0], "==> " + path("radio.pcap") + " <==");
        std::vector<std::string> firstFrame = c.firstFrame;
        // With --width 20 each expected line is cut to its first 20 characters.
        if (c.options == std::vector<std::string>{"--width", "20"})
            for (auto& line : firstFrame) line.resize(std::min<size_t>(line.size(), 20));
        // The expected -A dump comes from a run over the same bytes written as Ethernet. With a
        // single input there is no banner, so only the frame header line is dropped.
        if (c.options == std::vector<std::string>{"-A"}) {
            // Exactly the dump of the same bytes behind Ethernet.
            writePcap(path("same.pcap"), DLT_EN10MB, {at(radio, 0, 0)});
            firstFrame = splitLines(siftcap({"-A", path("same.pcap")}).out);
            firstFrame.erase(firstFrame.begin());
        }
        // Dump and decode forms print a "frame 1, ..." header after the banner. The summary form
        // has none, and its first line is the summary itself.
        if (c.options != std::vector<std::string>{"-s"}) {
            EXPECT_EQ(out[1], "frame 1, " + time + ", " + std::to_string(radio.size()) + " bytes");
            out.erase(out.begin(), out.begin() + 2);
        } else {
            out.erase(out.begin());
        }
        // Only the first radio frame is compared, so the output is trimmed to the expected line
        // count.
        out.resize(std::min(out.size(), firstFrame.size()));
        EXPECT_EQ(out, firstFrame);
        // The Ethernet capture after it decodes as ever.
        EXPECT_NE(result.out.find("==> " + path("ether.pcap") + " <==\n"), std::string::npos);
    }

    // In JSON the note and the dump lines carry no position, field or value.
    auto json = siftcap({"--json", path("radio.pcap")});
    // A single input of undescribed frames also exits 9.
    EXPECT_EQ(json.exitCode, 9);
    const auto objects = jsonLines(json.out);
    ASSERT_EQ(objects.size(), 3u);
    // The third object is the third radio frame, which shows the same note and dump as the first.
    EXPECT_EQ(texts(objects[2]), withNote(hexDumpLines(radio)));
    for (const auto& line : objects[2].at("lines").items) EXPECT_EQ(line.keys(), std::vector<std::string>{"text"});

    // A filter applies to them too; a fault before them keeps its own code.
    auto filtered = siftcap({"-f", "len > 1000", path("radio.pcap")});
    // The filter passes no frame, so nothing is shown and nothing is counted as undecoded, and the
    // exit code is 0.
    EXPECT_EQ(filtered.exitCode, 0);
    EXPECT_EQ(filtered.out, "");
    // The missing file sets exit code 4 before the radio frames are read, and 9 does not replace
    // it, but the tally is still printed.
    auto missing = siftcap({path("missing.pcap"), path("radio.pcap")});
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_NE(missing.err.find("3 of 3 frames not decoded"), std::string::npos);
}

// Captures of Linux "any" interfaces, loopback and raw IP decode from their own link
// header on: the IP and UDP lines of the same datagram as behind Ethernet, each at its
// place in the captured bytes (captures written by libpcap's own dump functions).
TEST_F(SiftcapTest, EveryLinkTypeDecodesFromItsOwnLinkHeaderOn) {
    const auto ether = udpFrame(1024, 53, "query");
    // The IP datagram without its 14-byte Ethernet header, reused behind each other link header.
    const std::vector<uint8_t> ip(ether.begin() + 14, ether.end());
    auto withHeader = [&](std::vector<uint8_t> header) {
        header.insert(header.end(), ip.begin(), ip.end());
        return header;
    };
    // Bytes 6 to 11 of the Ethernet frame are its source address, copied into the SLL headers.
    const std::vector<uint8_t> macSource(ether.begin() + 6, ether.begin() + 12);
    // A 16-byte Linux cooked header: packet type 4, hardware type 1, address length 6, the 6
    // address bytes, 2 padding bytes and protocol 0x0800.
    std::vector<uint8_t> sll = {0x00, 0x04, 0x00, 0x01, 0x00, 0x06};
    sll.insert(sll.end(), macSource.begin(), macSource.end());
    sll.insert(sll.end(), {0x00, 0x00, 0x08, 0x00});
    // A 20-byte SLL2 header: protocol 0x0800, 2 reserved bytes, interface index 2, hardware type
    // 1, packet type 4, address length 6, then 8 address bytes (6 plus 2 padding).
    std::vector<uint8_t> sll2 = {0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x04, 0x06};
    sll2.insert(sll2.end(), macSource.begin(), macSource.end());
    sll2.insert(sll2.end(), {0x00, 0x00});
    struct Case {
        const char* name;
        int dlt;
        std::vector<uint8_t> frame;
        std::vector<std::string> linkLines;  // at level 1, before the IP lines
    };
    const Case cases[] = {
        {"sll", DLT_LINUX_SLL, withHeader(sll),
         {"SLL   Packet type    4 (sent by us)", "SLL   Address        02.00.00.00.00.01", "SLL   Protocol       08.00 (IPv4)"}},
        {"sll2", DLT_LINUX_SLL2, withHeader(sll2),
         {"SLL   Protocol       08.00 (IPv4)", "SLL   Packet type    4 (sent by us)", "SLL   Address        02.00.00.00.00.01"}},
        {"null", DLT_NULL, withHeader({0x02, 0x00, 0x00, 0x00}), {"LOOP  Family         02.00.00.00 (IPv4)"}},
        {"loop", DLT_LOOP, withHeader({0x00, 0x00, 0x00, 0x02}), {"LOOP  Family         00.00.00.02 (IPv4)"}},
        {"raw", DLT_RAW, ip, {}},
        {"ipv4", DLT_IPV4, ip, {}},
    };
    writePcap(path("ether.pcap"), DLT_EN10MB, {at(ether, 0, 0)});
    // The Ethernet decode at detail level 1 is the reference every other link type is compared
    // with.
    const auto reference = jsonLines(siftcap({"--json", "--detail", "1", path("ether.pcap")}).out);
    ASSERT_EQ(reference.size(), 1u);
    const auto& etherLines = reference[0].at("lines").items;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePcap(path(std::string(c.name) + ".pcap"), c.dlt, {at(c.frame, 0, 0)});
        const auto run = siftcap({"--json", "--detail", "1", path(std::string(c.name) + ".pcap")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const auto objects = jsonLines(run.out);
        ASSERT_EQ(objects.size(), 1u);
        const auto& lines = objects[0].at("lines").items;
        // This is how far each line's offset moves from the Ethernet decode. Examples: sll is 16 -
        // 14 = 2, sll2 is 6, null and loop are 4 - 14 = -10, and raw and ipv4 are -14.
        const long shift = static_cast<long>(c.frame.size()) - static_cast<long>(ether.size());
        // Past the banners and the link lines, line for line the Ethernet decode's own
        // lines from the IP header on, moved by the difference in link header length.
        std::vector<std::string> link;
        size_t k = 0;
        // Collects the lines before the first "IP " line as link lines. Lines of 6 characters or
        // fewer and "****" banners are left out.
        while (k < lines.size() && lines[k].at("text").text.rfind("IP ", 0) != 0) {
            const std::string& text = lines[k].at("text").text;
            if (text.size() > 6 && text.find("****") == std::string::npos) link.push_back(text);
            ++k;
        }
        EXPECT_EQ(link, c.linkLines);
        size_t e = 0;
        while (e < etherLines.size() && etherLines[e].at("text").text.rfind("IP ", 0) != 0) ++e;
        ASSERT_LT(k, lines.size());
        // From the IP header on, both decodes must have the same number of lines.
        ASSERT_EQ(lines.size() - k, etherLines.size() - e);
        for (; k < lines.size(); ++k, ++e) {
            const std::string& text = lines[k].at("text").text;
            // A data line names its own offset; banners and separator lines carry the
            // position of the record behind them as it stood before the move.
            if (text.rfind("DATA", 0) == 0 || text.size() <= 6 || text.find("****") != std::string::npos) continue;
            EXPECT_EQ(text, etherLines[e].at("text").text);
            // Only lines that carry an offset in the reference are checked, moved by shift.
            if (etherLines[e].has("offset"))
                EXPECT_EQ(lines[k].at("offset").number, etherLines[e].at("offset").number + shift)
                    << lines[k].at("text").text;
        }
    }
}

// Where a file breaks off: inside the data of frame 3, or inside its record header.
TEST_F(SiftcapTest, AFileCutInTheMiddleKeepsTheFramesBeforeTheCut) {
    const std::vector<CapturedFrame> frames = {at(udpFrame(1, 2, "one"), 0, 0), at(udpFrame(1, 2, "two"), 1, 0),
                                               at(udpFrame(1, 2, "three"), 2, 0)};
    writePcap(path("whole.pcap"), DLT_EN10MB, frames);
    const std::string whole = readFile(path("whole.pcap"));
    // 24 file header bytes plus two 16-byte record headers and the two 45-byte frames puts the
    // third record at byte 146.
    const size_t thirdRecord = 24 + 2 * 16 + frames[0].bytes.size() + frames[1].bytes.size();
    struct Cut {
        const char* where;
        size_t keep;
        const char* message;
    };
    // The "data" cut keeps the whole third record header and 10 of its 47 data bytes. The "header"
    // cut keeps 7 of the 16 header bytes.
    const Cut cuts[] = {
        {"data", thirdRecord + 16 + 10, "truncated dump file; tried to read 47 captured bytes, only got 10"},
        {"header", thirdRecord + 7, "truncated dump file; tried to read 16 header bytes, only got 7"},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.where);
        writeFile(path("cut.pcap"), whole.substr(0, cut.keep));
        const std::string message = "siftcap: " + path("cut.pcap") + ": frame 3: cut or corrupt: " + cut.message + "\n";

        auto json = siftcap({"--json", "-x", path("cut.pcap")});
        // A cut or corrupt file exits 6, and the two whole frames before the cut are still
        // printed.
        EXPECT_EQ(json.exitCode, 6);
        EXPECT_EQ(json.err, message);
        auto objects = jsonLines(json.out);
        ASSERT_EQ(objects.size(), 2u);
        EXPECT_EQ(SiftcapTest::texts(objects[1]), hexDumpLines(frames[1].bytes));

        auto text = siftcap({"-x", path("cut.pcap")});
        EXPECT_EQ(text.exitCode, 6);
        EXPECT_EQ(text.err, message);
        // The text output ends with the last dump line of frame 2; nothing of frame 3 is printed.
        EXPECT_EQ(splitLines(text.out).back(), hexDumpLines(frames[1].bytes).back());
    }
}

TEST_F(SiftcapTest, InputsThatCannotBeReadGetTheirMessageAndCode) {
    writeFile(path("notes.txt"), "These are not frames, just a few words of text.\n");
    writeFile(path("empty.pcap"), "");
    // A directory, so that opening it gives the "is a folder" message.
    mkdir(path("folder").c_str(), 0755);
    struct Case {
        const char* name;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"missing.pcap", 4, "cannot open: No such file or directory"},
        {"folder", 4, "cannot open: is a folder"},
        {"notes.txt", 5, "not a pcap or pcapng capture: unknown file format"},
        {"empty.pcap", 5, "not a pcap or pcapng capture: truncated dump file; tried to read 4 file header bytes, only got 0"},
    };
    writePcap(path("good.pcap"), DLT_EN10MB, {at(udpFrame(7, 9, "ok"), 0, 0)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bad input decides the code; the good one after it is still read.
        auto result = siftcap({"-x", path(c.name), path("good.pcap")});
        // Open failures exit 4 and unreadable formats exit 5. Exactly one message line is printed,
        // prefixed with the path.
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, "siftcap: " + path(c.name) + ": " + c.message + "\n");
        EXPECT_NE(result.out.find("==> " + path("good.pcap") + " <==\nframe 1,"), std::string::npos) << result.out;
    }
}

TEST_F(SiftcapTest, FilterSkipAndCountChooseFramesAndKeepTheirNumbers) {
    std::vector<CapturedFrame> frames;
    // Odd i gets port 53, so frames 2, 4 and 6 (i = 1, 3, 5) match "udp port 53", and the others
    // use 161.
    for (int i = 0; i < 6; ++i) frames.push_back(at(udpFrame(1000, i % 2 ? 53 : 161, "x"), i, 0));
    writePcap(path("six.pcap"), DLT_EN10MB, frames);
    struct Case {
        std::vector<std::string> options;
        std::vector<double> numbers;
    };
    // --skip and --count apply to frames that passed the filter, and numbers stay file positions.
    // For example, dst port 53 with skip 1 drops frame 2 and leaves 4 and 6.
    const Case cases[] = {
        {{}, {1, 2, 3, 4, 5, 6}},
        {{"--filter", "udp port 53"}, {2, 4, 6}},
        {{"-f", "udp dst port 53", "--skip", "1"}, {4, 6}},
        {{"--skip", "2", "-c", "3"}, {3, 4, 5}},
        {{"-f", "udp port 53", "--count", "1"}, {2}},
        {{"-f", "tcp"}, {}},
    };
    for (const auto& c : cases) {
        auto args = c.options;
        args.insert(args.end(), {"--json", "-x", path("six.pcap")});
        auto result = siftcap(args);
        EXPECT_EQ(result.exitCode, 0);
        std::vector<double> numbers;
        for (const auto& object : jsonLines(result.out)) numbers.push_back(object.at("frame").number);
        EXPECT_EQ(numbers, c.numbers) << ::testing::PrintToString(c.options);
    }

    auto bad = siftcap({"-f", "udp port banana", path("six.pcap")});
    // A filter that does not compile is a usage error: exit 2, with no output.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err.rfind("siftcap: " + path("six.pcap") + ": bad filter \"udp port banana\": ", 0), 0u) << bad.err;
}

TEST_F(SiftcapTest, RequestSettingsReachTheLibrary) {
    // 100 payload bytes make a 142-byte frame, 42 header bytes plus the payload.
    const auto frame = udpFrame(5, 6, std::string(100, 'A'));
    writePcap(path("one.pcap"), DLT_EN10MB, {at(frame, 0, 0)});
    // --width and --max-lines must reach the hex dump: two lines, each cut to 20 characters.
    auto narrow = jsonLines(siftcap({"--json", "--mode", "hex", "--width", "20", "--max-lines", "2", path("one.pcap")}).out);
    ASSERT_EQ(narrow.size(), 1u);
    auto full = hexDumpLines(frame, 2);
    for (auto& line : full) line.resize(20);
    EXPECT_EQ(SiftcapTest::texts(narrow[0]), full);

    auto chars = jsonLines(siftcap({"--json", "-A", path("one.pcap")}).out);
    ASSERT_EQ(chars.size(), 1u);
    const auto lines = SiftcapTest::texts(chars[0]);
    // 48 bytes a line gives 48, 48 and 46. The third line starts at offset 96, and its bytes 96 to
    // 141 all fall in the 'A' payload.
    ASSERT_EQ(lines.size(), 3u);  // 142 bytes, 48 a line
    EXPECT_EQ(lines[2], "0096: " + std::string(46, 'A'));
}

TEST_F(SiftcapTest, SummaryLinesFollowTheFrameNumberAndTime) {
    writePcap(path("mixed.pcap"), DLT_EN10MB, mixedFrames());
    const std::vector<std::string> expected = {
        "1 2026-12-13T18:39:58.123456Z UDP   10.0.0.1.1024 > 10.0.0.2.53(domain): len 5",
        "2 2026-12-13T18:39:58.000005Z UDP   10.0.0.1.2000 > 10.0.0.2.161(snmp): <cut>",
        "3 2026-12-13T18:40:00.999999Z empty frame",
    };
    for (const char* option : {"-s", "--summary"}) {
        auto text = siftcap({option, path("mixed.pcap")});
        EXPECT_EQ(text.exitCode, 0);
        EXPECT_EQ(text.err, "");
        EXPECT_EQ(splitLines(text.out), expected) << option;
    }
    // --mode summary is the same; a width cuts the line, the prefix stays whole.
    EXPECT_EQ(siftcap({"--mode", "summary", path("mixed.pcap")}).out, siftcap({"-s", path("mixed.pcap")}).out);
    EXPECT_EQ(splitLines(siftcap({"-s", "--width", "12", "-c", "1", path("mixed.pcap")}).out),
              std::vector<std::string>{"1 2026-12-13T18:39:58.123456Z UDP   10.0.0"});

    // JSON: the summary beside the line it comes from, with that line's position.
    auto objects = jsonLines(siftcap({"--json", "-s", path("mixed.pcap")}).out);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].keys(), (std::vector<std::string>{"frame", "time", "length", "summary", "lines"}));
    EXPECT_EQ(objects[0].at("summary").text, expected[0].substr(30));
    const auto& line = objects[0].at("lines").items.at(0);
    EXPECT_EQ(line.keys(), (std::vector<std::string>{"text", "layer", "offset", "length", "mask"}));
    EXPECT_EQ(line.at("text").text, expected[0].substr(30));
    EXPECT_EQ(line.at("layer").number, 8);
    EXPECT_EQ(line.at("offset").number, 34);
    EXPECT_EQ(line.at("length").number, 13);
    EXPECT_EQ(objects[1].keys(), (std::vector<std::string>{"frame", "time", "length", "original_length", "summary", "lines"}));
    EXPECT_EQ(objects[2].keys(), (std::vector<std::string>{"frame", "time", "length", "lines"}));
    EXPECT_TRUE(objects[2].at("lines").items.empty());
}

TEST_F(SiftcapTest, BadCommandLinesAreRefusedWithCodeTwo) {
    writePcap(path("one.pcap"), DLT_EN10MB, {at(udpFrame(5, 6, "x"), 0, 0)});
    const std::vector<std::vector<std::string>> cases = {
        {"--width", "0"}, {"--width", "256"}, {"--mode", "octal"}, {"--detail", "3"}, {"--titles", "maybe"},
        {"-c", "0"},      {"--skip", "-1"},   {"--max-lines", "0"}, {"--frobnicate"}, {"--width"},
        {"-B", "0"},      {"--buffer-size", "2097152"}, {"-B", "8M"}, {"-j", "0"}, {"--jobs", "33"},
    };
    for (auto args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // A bare --width gets no file after it, so the option is missing its value instead of
        // taking the path as one.
        if (args.size() > 1 || args[0] != "--width") args.push_back(path("one.pcap"));
        auto result = siftcap(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        const auto err = splitLines(result.err);
        // Every refusal prints exactly two lines, the message and the hint to run --help.
        ASSERT_EQ(err.size(), 2u) << result.err;
        EXPECT_EQ(err[0].rfind("siftcap: ", 0), 0u);
        EXPECT_EQ(err[1], "Try 'siftcap --help'.");
    }
    auto none = siftcap({"--json"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find("no capture file given"), std::string::npos);
    // An interface and a capture file together are refused with exit code 2.
    auto both = siftcap({"-i", "lo", path("one.pcap")});
    EXPECT_EQ(both.exitCode, 2);
}

TEST_F(SiftcapTest, HelpExplainsEveryOption) {
    auto help = siftcap({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--read", "--interface", "--no-promiscuous", "--buffer-size", "--list-interfaces", "--filter", "--count",
          "--skip", "--mode", "--summary", "--detail", "--titles", "--separators", "--payload", "--width", "--max-lines", "--json",
          "--data-dir", "--version", "Exit codes"}) {
        // Each long option and the exit-code section must appear somewhere in the help text.
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

// Each decoding thread holds at most a few MiB, however much text a frame gives: here
// every frame is a full-size one whose every byte JSON escapes to six, shown whole at
// the widest lines and every field. What eight threads take beyond one stays within the
// stated 5 MiB a thread. (Sanitizers shadow every allocation; their figures say nothing.)
TEST_F(SiftcapTest, MemoryStaysWithinItsBoundPerThread) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "memory figures of a sanitized build";
#else
    std::vector<CapturedFrame> frames;
    // 3000 frames of 1514 bytes whose payload bytes are all 0x01, which JSON escapes to six
    // characters each; times step one second per 1000 frames.
    for (int i = 0; i < 3000; ++i) frames.push_back(at(udpFrame(7, 9, std::string(1472, '\x01')), i / 1000, i % 1000));
    writePcap(path("wide.pcap"), DLT_EN10MB, frames);
    auto peakKiB = [&](const char* jobs) {
        // Output goes to /dev/null so the large JSON is neither held by the test nor counted
        // against the child.
        const int sink = ::open("/dev/null", O_WRONLY);
        ProgramRun run;
        run.args = {SIFTCAP_PATH, "-j", jobs, "-V", "--json", "--width", "255", path("wide.pcap")};
        run.stdoutFd = sink;
        const auto result = runProgram(run);
        ::close(sink);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.maxResidentKiB;
    };
    const long one = peakKiB("1");
    const long eight = peakKiB("8");
    EXPECT_GT(one, 0);
    // Seven extra threads at 5 MiB each allow 7 * 5 * 1024 = 35840 KiB beyond the one-thread peak.
    EXPECT_LE(eight - one, 7 * 5 * 1024) << "one thread " << one << " KiB, eight " << eight << " KiB";
#endif
}

// Several threads decode batches of frames; what comes out must be exactly what one
// thread writes, for every output form, with the selection options, over several inputs,
// and up to a cut in the second input (whose report follows the frames before it).
TEST_F(SiftcapTest, EveryThreadCountGivesTheOutputOfOneThread) {
    std::vector<CapturedFrame> frames;
    for (int i = 0; i < 1500; ++i) {
        // Every fifth frame uses port 53, and of the rest every seventh uses 161; the others get
        // distinct ports, so the filters pick scattered frames.
        const uint16_t port = i % 5 == 0 ? 53 : i % 7 == 0 ? 161 : static_cast<uint16_t>(1024 + i);
        // Payload lengths vary, for example i = 3 gives 111 % 90 = 21. Every fiftieth frame may be
        // longer, for example i = 50 gives 1850 % 1400 = 450.
        const std::string payload(static_cast<size_t>((i * 37) % (i % 50 == 0 ? 1400 : 90)), static_cast<char>('a' + i % 26));
        frames.push_back(at(udpFrame(static_cast<uint16_t>(2000 + i % 3), port, payload), i / 100, i * 61 % 1000000));
    }
    writePcap(path("many.pcap"), DLT_EN10MB, frames);
    // The second input repeats the first 700 frames as pcapng, and the radio file the first 300 as
    // 802.11.
    frames.resize(700);
    writePcapng(path("second.pcapng"), DLT_EN10MB, frames);
    writePcap(path("radio.pcap"), DLT_IEEE802_11, std::vector<CapturedFrame>(frames.begin(), frames.begin() + 300));
    const std::string second = readFile(path("second.pcapng"));
    // Dropping the last 30 bytes cuts the file inside its final block, so the run ends with a
    // fault report after the frames before it.
    writeFile(path("cut.pcapng"), second.substr(0, second.size() - 30));

    const std::vector<std::vector<std::string>> variants = {
        {path("many.pcap")},
        {"--json", path("many.pcap"), path("cut.pcapng")},
        {"-x", path("many.pcap"), path("cut.pcapng")},
        {"-V", "--skip", "7", "-c", "1234", "-f", "udp port 53 or udp port 161", path("many.pcap"), path("second.pcapng")},
        {"-c", "300", path("many.pcap")},
        {"-s", path("many.pcap"), path("cut.pcapng")},
        {"--json", "--summary", "-f", "udp port 53", path("many.pcap")},
        {"--skip", "100", path("radio.pcap"), path("many.pcap")},
    };
    for (const auto& variant : variants) {
        auto withJobs = [&](const char* jobs) {
            std::vector<std::string> args = {"-j", jobs};
            args.insert(args.end(), variant.begin(), variant.end());
            return siftcap(args);
        };
        const auto one = withJobs("1");
        // A non-empty single-thread output is the reference the other thread counts must match
        // byte for byte.
        ASSERT_FALSE(one.out.empty());
        for (const char* jobs : {"2", "3", "8"}) {
            const auto several = withJobs(jobs);
            SCOPED_TRACE(std::string("-j ") + jobs + " " + variant.front());
            EXPECT_EQ(several.exitCode, one.exitCode);
            EXPECT_EQ(several.err, one.err);
            // Comparing with EXPECT_TRUE prints only the two sizes on a mismatch instead of the
            // whole outputs.
            EXPECT_TRUE(several.out == one.out) << "outputs differ (" << several.out.size() << " and " << one.out.size()
                                                << " bytes)";
        }
    }
}

}  // namespace
}  // namespace siftcap::testing
