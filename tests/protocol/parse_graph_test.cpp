// The parse graph: its section in PROTOCOL.PTC (ignored when absent or unsound, the
// fixed descriptions standing either way), the bounds of a walk, the positions of what
// it appends, and a protocol added through the data sources alone.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "graph_source.h"
#include "files/graph_format.h"
#include "dissect/parse_graph.h"
#include "files/protocol_file.h"
#include "protocol_fixture.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

namespace fs = std::filesystem;

// One named frame from the golden table, looked up by its name through frameNamed.
struct Frame {
    const char* name;
    std::vector<uint8_t> bytes;
};

// The table is built once, on first use, from the included golden file. Later calls return the
// same vector, so references handed out by frameNamed stay valid for the whole run.
const std::vector<Frame>& graphFrames() {
    static const std::vector<Frame> frames = {
#include "golden/graph_frames.inc"
    };
    return frames;
}

// This is a linear search by exact name. The returned bytes belong to the static table, so callers
// may hold the reference across decodes.
const std::vector<uint8_t>& frameNamed(const std::string& name) {
    for (const auto& frame : graphFrames())
        if (frame.name == name) return frame.bytes;
    // An unknown name throws std::invalid_argument carrying that name. A misspelled frame in a
    // test therefore fails loudly instead of decoding an empty frame.
    throw std::invalid_argument(name);
}

// The shipped sources of data/, as the build compiles them.
std::vector<data::SourceFile> shippedSources(const char* kind) {
    // Only the .txt files directly inside NETSIFT_DATA_SOURCE_DIR/kind are taken. Subdirectories
    // and files of other extensions are skipped.
    std::vector<fs::path> paths;
    for (const auto& item : fs::directory_iterator(fs::path(NETSIFT_DATA_SOURCE_DIR) / kind))
        if (item.path().extension() == ".txt") paths.push_back(item.path());
    // directory_iterator gives no fixed order, so the paths are sorted. This keeps the compiled
    // images the same from run to run, which the byte-for-byte comparison in the third test
    // depends on.
    std::sort(paths.begin(), paths.end());
    std::vector<data::SourceFile> sources;
    for (const auto& path : paths) {
        // The file is opened in binary mode, so the text reaches the compiler with its line
        // endings unchanged.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Each source is named "kind/filename". Tests rely on this form when they match a shipped
        // file by suffix or add their own under a name such as "protocol/99-extra.txt".
        sources.push_back({std::string(kind) + "/" + path.filename().string(), text.str()});
    }
    return sources;
}

// A frame of MAC header and EtherType, then the given bytes.
std::vector<uint8_t> etherFrame(uint16_t type, std::vector<uint8_t> rest) {
    // The twelve fixed address bytes are followed by the EtherType, high byte first, at offsets 12
    // and 13. The appended bytes therefore start at offset 14, which is where most expected
    // positions in this file begin.
    std::vector<uint8_t> frame = {0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2, 0x08, 0x00, 0x20, 0x07, 0x0D, 0x63,
                                  static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
    frame.insert(frame.end(), rest.begin(), rest.end());
    return frame;
}

// This fixture adds three helpers to LoadedLibraryTest: a decode of one frame into stored lines,
// its texts alone, and an exact-match test on those texts.
class ParseGraphTest : public LoadedLibraryTest {
protected:
    // The output buffer is re-zeroed at the size bufferBytesFor(255, 55) on every call, so nothing
    // from an earlier decode can show through. The decode is expected to return 1, and the lines
    // are read back from the same request.
    std::vector<StoredLine> decode(const std::vector<uint8_t>& frame, uint8_t level = NETSIFT_DETAIL_FULL) {
        buffer.assign(bufferBytesFor(255, 55), 0);
        DecodeRequest request = sampleRequest(frame, buffer);
        request.detailLevel = level;
        EXPECT_EQ(decodePacket(&request), 1);
        return storedLines(request);
    }
    // This keeps only the text of each line, dropping the offsets, for tests that compare what is
    // shown rather than where it stands.
    std::vector<std::string> texts(const std::vector<uint8_t>& frame, uint8_t level = NETSIFT_DETAIL_FULL) {
        std::vector<std::string> result;
        for (const auto& line : decode(frame, level)) result.push_back(line.text);
        return result;
    }
    // This is a whole-line equality check, so the padding between label and value is part of what
    // must match.
    static bool has(const std::vector<std::string>& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    // The buffer is reassigned before each decode, both in decode and in tests that build their
    // own request.
    std::vector<uint8_t> buffer;
};

// The shipped sources compile to a protocol file with the graph section appended after the
// descriptions. The same file cut at that point serves as the file without a section.
TEST_F(ParseGraphTest, TheSectionFollowsTheTemplatesAndAFileWithoutItDecodesByTheFixedRules) {
    const auto images = compileFixture(shippedSources("protocol"), shippedSources("names"));
    const Bytes& withGraph = images.protocolFile;
    // The layout's end is where the fixed descriptions stop. The section mark is expected to start
    // exactly there.
    const std::size_t end = protocolLayout(withGraph).end;
    // This assertion guarantees bytes follow the end, so the memcmp of the mark stays inside the
    // vector.
    ASSERT_LT(end, withGraph.size());
    EXPECT_EQ(std::memcmp(withGraph.data() + end, graph::kSectionMark, sizeof graph::kSectionMark), 0);
    // The prefix up to end holds identical descriptions and no section. It isolates the section as
    // the only difference between the two loads.
    const Bytes withoutGraph(withGraph.begin(), withGraph.begin() + static_cast<std::ptrdiff_t>(end));

    const auto& tagged = frameNamed("vlan-udp");
    const auto& timestamps = frameNamed("tcp-timestamps");
    // Without the section the descriptions still load, and no graph states are set.
    load(withoutGraph, images.nameFile);
    ASSERT_EQ(loadedFiles().descriptionsLoaded, 1);
    EXPECT_FALSE((loadedFiles().graph.states != nullptr));
    const auto fixedTagged = texts(tagged);
    const auto fixedTimestamps = texts(timestamps);
    // The fixed rules stop at the tag, and read the first option's fixed shape.
    EXPECT_FALSE(has(fixedTagged, "IP    Source address 192.9.200.25"));
    EXPECT_TRUE(has(fixedTimestamps, "TCPOP Option length  1"));
    EXPECT_FALSE(has(fixedTimestamps, "TCPOP Timestamp      123456"));

    // The same descriptions now come with the section. The graph's states are set, and the tagged
    // and timestamp frames gain the lines that the fixed rules did not produce.
    load(withGraph, images.nameFile);
    ASSERT_EQ(loadedFiles().descriptionsLoaded, 1);
    EXPECT_TRUE((loadedFiles().graph.states != nullptr));
    EXPECT_TRUE(has(texts(tagged), "IP    Source address 192.9.200.25"));
    const auto graphTimestamps = texts(timestamps);
    EXPECT_FALSE(has(graphTimestamps, "TCPOP Option length  1"));
    EXPECT_TRUE(has(graphTimestamps, "TCPOP Timestamp      123456"));
    // What follows the options starts at the data offset: here an HTTP request.
    const auto request = decode(timestamps);
    // The HTTP request line is searched for in full stored lines, because its frame offset is
    // checked and not just its presence.
    const auto line = std::find_if(request.begin(), request.end(),
                                   [](const auto& l) { return l.text == "HTTP  Request line   GET / HTTP/1.0"; });
    ASSERT_NE(line, request.end());
    EXPECT_EQ(line->frameOffset, 66);
}

// Each case damages one part of an otherwise good section. The load must still take the
// descriptions, drop the whole graph, and decode as the fixed rules alone would.
TEST_F(ParseGraphTest, AnUnsoundSectionIsIgnoredAndTheDescriptionsStand) {
    const auto images = compileFixture(shippedSources("protocol"), shippedSources("names"));
    // Per the cases below, header words are read at section+8 (version), +10 (state count), +12
    // (edge count) and +16 (graph template count). The mark's byte at section+7 is also changed in
    // one case.
    const std::size_t section = protocolLayout(images.protocolFile).end;
    // The state table begins right after the section header. Offsets such as kStateNext and
    // kStateTemplate are then counted within the first state.
    const std::size_t states = section + graph::kSectionHeaderBytes;
    const struct {
        const char* what;
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"another mark", [&](Bytes& f) { f[section + 7] = '2'; }},
        {"another version", [&](Bytes& f) { setWord(f, section + 8, 1); }},
        {"cut short", [&](Bytes& f) { f.resize(f.size() - 1); }},
        {"more states than the file holds", [&](Bytes& f) { setWord(f, section + 10, wordAt(f, section + 10) + 1); }},
        {"too many states", [&](Bytes& f) { setWord(f, section + 10, graph::kMaxStates + 1); }},
        {"a next state past the last", [&](Bytes& f) { setWord(f, states + graph::kStateNext, 0xFFFE); }},
        {"a template past the graph's own", [&](Bytes& f) {
             // The graph's templates run from 433 up to 433 + count - 1. Naming 433 + count points
             // one past the last of them.
             setWord(f, states + graph::kStateTemplate, static_cast<uint16_t>(433 + wordAt(f, section + 16)));
         }},
        {"a selector 3 bytes wide", [&](Bytes& f) { f[states + graph::kStateSelectWidth] = 3; }},
        {"an expression of width 5", [&](Bytes& f) { f[states + graph::kStateAdvance] = 5; }},
        {"an expression of an unknown kind", [&](Bytes& f) { f[states + graph::kStateLength] = graph::kLastExprKind + 1; }},
        {"an entry with unknown flags", [&](Bytes& f) {
             // The entry table follows the states and the edges, each table sized by its count
             // word times its record size. This case writes 2 into byte 1 of the first entry.
             const std::size_t entries = states + wordAt(f, section + 10) * graph::kGraphStateBytes +
                                         wordAt(f, section + 12) * graph::kEdgeBytes;
             f[entries + 1] = 2;
         }},
        {"edges past the edge table", [&](Bytes& f) { setWord(f, states + graph::kStateFirstEdge, 0xFFF0); }},
    };
    // Each case starts from a fresh copy of the good image, so one spoiled field never carries
    // into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = images.protocolFile;
        c.spoil(file);
        load(file, images.nameFile);
        ASSERT_EQ(loadedFiles().descriptionsLoaded, 1);
        EXPECT_FALSE((loadedFiles().graph.states != nullptr));
        const auto lines = texts(frameNamed("vlan-udp"));
        // The MAC type line for the tag is still shown but the VLAN ID is not. This is the fixed
        // rules' stop at the tag, proving no part of the damaged graph was used.
        EXPECT_TRUE(has(lines, "MAC   Type           81.00 (802_1Q)"));
        EXPECT_FALSE(has(lines, "VLAN  VLAN ID        100"));
    }
}

// A graph of its own over a small description: one-byte items, each followed by as
// many bytes as its length byte says.
const char* const kItemSources =
    "layer 0 MAC \"Media\"\nlayer 9 DATA \"Data\"\nlayer 20 ITEM \"\"\n"
    "template 0 mac\nfield Type MAC 124 12 2 hex\n"
    "template 397 data\nfield Data DATA 124 0 8 hex kind=payload repeat=255\n"
    "template 300 item\nfield Item ITEM 124 0 1 number\n";

// Templates past the fixed table's 433 live in the graph section: a pair (a length byte,
// then as many bytes) and a lone byte, taken in turn; template 434 fills the record block
// past 255 records so that a count above a template's limit can point inside it.
std::string graphTemplateSources() {
    // The graph templates 433, 434 and 500 are defined here. Numbers 435 to 499 have none, yet
    // still fall within the graph's template range.
    std::string text = std::string(kItemSources) +
                       "template 433 lone\nfield Lone ITEM 124 0 1 number\n"
                       "template 434 filler\n";
    // This gives template 434 exactly 255 records, which makes the record block long enough for
    // the over-255 count case in the next test.
    for (int i = 0; i < 255; ++i) text += "field Filler ITEM - 0 1 number\n";
    // Trace of the pair state: it reads its length byte and advances by that value plus one, then
    // lone advances by one. With bytes {2, AA, BB, 7, ...}, pair sits at 14, lone at 17, and the
    // next pair at 18.
    return text +
           "template 500 pair\nfield Length ITEM 124 0 1 number\nfield Value ITEM 124 1 0 hex\n"
           "entry ethertype 0x88B5 pair\n"
           "state pair template=500 length=0:1 advance=0:1+1 next=lone\n"
           "state lone template=433 advance=1 next=pair\n";
}

// Templates numbered past the fixed table are appended in the graph section. This test also shows
// that the fixed bytes before that section do not change when such a template is added.
TEST_F(ParseGraphTest, AStateAppendsTheGraphsOwnTemplatesAndTheFixedPartStaysAsItWas) {
    const auto images = compileFixture({{"p.txt", graphTemplateSources()}});
    load(images.protocolFile);
    ASSERT_TRUE((loadedFiles().graph.states != nullptr));
    // The count spans the whole numbered range 433 to 500, which is 68, even though only three of
    // those numbers have a definition.
    EXPECT_EQ(loadedFiles().graph.templateCount, 500 - 433 + 1);
    // Records are counted for the graph's own templates only: one for lone, 255 for the filler and
    // two for pair, giving 258.
    EXPECT_EQ(loadedFiles().graph.recordCount, 1 + 255 + 2);
    // Worked trace: Length 2 at 14, Value AA.BB at 15, lone 7 at 17, Length 3 at 18, and Value
    // CC.DD.EE at 19. The walk ends at 22, which is the end of the eight appended bytes.
    const auto lines = decode(etherFrame(0x88B5, {2, 0xAA, 0xBB, 7, 3, 0xCC, 0xDD, 0xEE}));
    std::vector<std::pair<std::string, int>> seen;
    for (const auto& line : lines)
        if (line.text.starts_with("ITEM")) seen.emplace_back(line.text, line.frameOffset);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"ITEM  Length         2", 14},
                                                               {"ITEM  Value          AA.BB", 15},
                                                               {"ITEM  Lone           7", 17},
                                                               {"ITEM  Length         3", 18},
                                                               {"ITEM  Value          CC.DD.EE", 19}}));

    // The fixed loader reads the same bytes as from sources without the graph's templates.
    auto shipped = shippedSources("protocol");
    // This is the shipped build without any extra template, used as the reference for the fixed
    // part.
    const auto plain = compileFixture(shipped, shippedSources("names")).protocolFile;
    // Template 1023 lies past the fixed table, so it may only change the graph section and not the
    // bytes the fixed loader reads.
    shipped.push_back({"protocol/99-extra.txt", "template 1023 last\nfield Last DATA 124 0 1 number\n"});
    const auto extended = compileFixture(shipped, shippedSources("names")).protocolFile;
    const std::size_t end = protocolLayout(plain).end;
    // The two images must end their fixed part at the same position and hold equal bytes up to it.
    // The extended image must only be longer after that point.
    ASSERT_EQ(protocolLayout(extended).end, end);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(end), extended.begin()));
    EXPECT_GT(extended.size(), plain.size());
}

// Every case breaks one rule of the graph's template slots or record store. The whole section is
// then dropped: no states, a template count of 0, and no ITEM line from the 0x88B5 entry.
TEST_F(ParseGraphTest, ASectionWhoseTemplatesBreakARuleIsIgnoredWhole) {
    const Bytes good = compileFixture({{"p.txt", graphTemplateSources()}}).protocolFile;
    const std::size_t section = protocolLayout(good).end;
    // These are read from the header at section+16 and section+18, the same words the first cases
    // overwrite.
    const unsigned templateCount = wordAt(good, section + 16), recordCount = wordAt(good, section + 18);
    // The template slots follow the header, states, edges and entries. Each table's size is its
    // count word times its record size, the entry count being the word at section+14.
    const std::size_t slots = section + graph::kSectionHeaderBytes + wordAt(good, section + 10) * graph::kGraphStateBytes +
                              wordAt(good, section + 12) * graph::kEdgeBytes + wordAt(good, section + 14) * graph::kEntryBytes;
    // Slots are stored in number order from 433, so template 500's slot is 67 slots in. Per the
    // cases, its word at +2 is the first record, and the word at +0 of a slot is its record count.
    const std::size_t slot500 = slots + (500 - 433) * graph::kTemplateSlotBytes;
    const struct {
        const char* what;
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"a template count past the end", [&](Bytes& f) { setWord(f, section + 16, templateCount + 1); }},
        {"more templates than numbers", [&](Bytes& f) { setWord(f, section + 16, graph::kMaxGraphTemplates + 1); }},
        {"a record count past the end", [&](Bytes& f) { setWord(f, section + 18, recordCount + 1); }},
        {"records beyond the store", [&](Bytes& f) { setWord(f, section + 18, 0xFFFF); }},
        {"records cut short", [&](Bytes& f) { f.resize(f.size() - graph::kRecordBytes); }},
        {"a template's records past the last", [&](Bytes& f) { setWord(f, slot500 + 2, recordCount - 1); }},
        {"a first record far outside", [&](Bytes& f) { setWord(f, slot500 + 2, 0xFFFF); }},
        {"a record count above 255 inside the block", [&](Bytes& f) {
             // Template 433 is given 256 records starting at index 0. Since 256 is within the 258
             // records held, only the limit of 255 per template can reject it.
             setWord(f, slots, 256);
             setWord(f, slots + 2, 0);
         }},
    };
    // Each case loads its own spoiled copy of the good image.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = good;
        c.spoil(file);
        load(file);
        ASSERT_EQ(loadedFiles().descriptionsLoaded, 1);
        EXPECT_FALSE((loadedFiles().graph.states != nullptr));
        EXPECT_EQ(loadedFiles().graph.templateCount, 0);
        // The frame's four bytes would walk pair then lone if the graph had loaded, so any ITEM
        // line here would mean part of the rejected section was used.
        for (const auto& line : decode(etherFrame(0x88B5, {2, 0xAA, 0xBB, 7})))
            EXPECT_FALSE(line.text.starts_with("ITEM")) << line.text;
    }
    // Untouched, the same bytes load.
    load(good);
    // Loading the unspoiled image proves that each failure above came from its spoil and not from
    // the image itself.
    EXPECT_TRUE((loadedFiles().graph.states != nullptr));
}

// The item state advances by the value of its own first byte and returns to itself. The walk ends
// at the first item whose step would be zero.
TEST_F(ParseGraphTest, AWalkMovesByLengthsAndEndsWhereALengthWouldNotMoveOn) {
    const std::string graph =
        "entry ethertype 0x88B5 item\n"
        "state item template=300 advance=0:1 next=item\n";
    // Only the item sources and this small graph are compiled, so MAC, ITEM and the data template
    // are all that can appear.
    load(compileFixture({{"p.txt", std::string(kItemSources) + graph}}).protocolFile);
    ASSERT_TRUE((loadedFiles().graph.states != nullptr));
    // Items at 14 (length 2), 16 (length 3), 19 (length 0: it cannot move on).
    const auto lines = decode(etherFrame(0x88B5, {2, 0xAA, 3, 0xBB, 0xBB, 0, 0xCC, 0xDD}));
    std::vector<std::pair<std::string, int>> seen;
    // Every line is kept, not only ITEM lines, because the MAC line and the data line after the
    // walk are both checked.
    for (const auto& line : lines) seen.emplace_back(line.text, line.frameOffset);
    const std::vector<std::pair<std::string, int>> expected = {
        {"MAC   Type           88.B5", 12}, {"ITEM  Item           2", 14}, {"ITEM  Item           3", 16}};
    // The walk stopped before the zero-length item; the data from there on follows.
    ASSERT_GE(seen.size(), expected.size());
    // Only the first three lines are compared; the ASSERT_GE above keeps this slice in range.
    EXPECT_EQ(std::vector(seen.begin(), seen.begin() + 3), expected);
    // The line after the last item starts at 19, where the zero byte stands. That byte was left to
    // the data template and not shown as an item.
    EXPECT_EQ(lines[3].frameOffset, 19);
}

// An llc-sap entry is keyed by the two SAP bytes as one value. It is looked up apart from
// EtherType entries of the same number.
TEST_F(ParseGraphTest, ASapPairIsAnEntryOfItsOwnApartFromEtherTypes) {
    const std::string graph =
        "entry llc-sap 0x4242 item\n"
        "state item template=300\n";
    // The graph state has no advance or next, so a single Item is shown after the LLC header.
    load(compileFixture({{"p.txt", std::string(kItemSources) + graph}}).protocolFile);
    // IEEE 802.3 with an LLC header of SAPs 42 (U format): the item follows it at 17.
    auto lines = decode({0x01, 0x80, 0xC2, 0, 0, 0, 0x08, 0x00, 0x20, 0x07, 0x0D, 0x63, 0x00, 0x07,
                         0x42, 0x42, 0x03, 0x07, 0x00, 0x00, 0x00});
    const auto item = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.text.starts_with("ITEM"); });
    ASSERT_NE(item, lines.end());
    EXPECT_EQ(item->text, "ITEM  Item           7");
    // 17 is 14 plus the three LLC bytes of destination SAP, source SAP and control.
    EXPECT_EQ(item->frameOffset, 17);
    // The same value as an EtherType is not the SAP pair's.
    lines = decode(etherFrame(0x4242, {7, 0, 0}));
    // 0x4242 as an EtherType must not reach the llc-sap entry, so no ITEM line may appear.
    for (const auto& line : lines) EXPECT_FALSE(line.text.starts_with("ITEM")) << line.text;
}

// The spin state neither moves nor stops, so only the visit bound ends the walk.
TEST_F(ParseGraphTest, AWalkThatNeverMovesStopsAfterItsVisits) {
    const std::string graph =
        "entry ethertype 0x88B5 spin\n"
        "state spin template=300 next=spin\n";
    load(compileFixture({{"p.txt", std::string(kItemSources) + graph}}).protocolFile);
    // The request is built by hand instead of through decode, since its line count and the field
    // list are read after the decode.
    buffer.assign(bufferBytesFor(255, 55), 0);
    const auto frame = etherFrame(0x88B5, {1, 2, 3});
    DecodeRequest request = sampleRequest(frame, buffer);
    request.detailLevel = NETSIFT_DETAIL_FULL;
    ASSERT_EQ(decodePacket(&request), 1);
    // One Item line per visit, cut by the line limit with the marker.
    EXPECT_EQ(request.lineCount, 255);
    EXPECT_EQ(fieldList().count, 1 + graph::kMaxVisits + 1);  // the MAC record, the items, the data
}

TEST_F(ParseGraphTest, PositionsNeverLeaveTheFrameNorListsTheirBounds) {
    const std::string graph =
        "entry ethertype 0x88B5 list\n"
        "state list template=300 enter=0:1 advance=2 next=inner\n"
        "state inner template=300 list=list need=2 advance=2 next=inner\n"
        "entry ethertype 0x88B6 far\n"
        "state far template=300 advance=1000 next=far\n";
    // list reads its length from byte 0 and steps two bytes to inner. inner repeats over two-byte
    // elements while at least two bytes of the list remain, then goes back to list.
    load(compileFixture({{"p.txt", std::string(kItemSources) + graph}}).protocolFile);
    // A list of 5 bytes: its head, one element of two bytes; the fifth byte is too short
    // for a second, and the next list (4 bytes, one element) starts behind the five.
    auto lines = decode(etherFrame(0x88B5, {5, 0xEE, 1, 1, 9, 4, 0xEE, 2, 2}));
    // Only ITEM offsets are compared, because list heads and elements share template 300 and
    // differ only in where they stand.
    std::vector<int> offsets;
    for (const auto& line : lines)
        if (line.text.starts_with("ITEM")) offsets.push_back(line.frameOffset);
    // Worked trace: head 5 at 14 spans 14 to 18, and an element sits at 16. At 18 one byte is
    // left, which is too few for need=2, so the next head comes at 19. That head's 4 bytes span 19
    // to 22, with an element at 21.
    EXPECT_EQ(offsets, (std::vector<int>{14, 16, 19, 21}));
    // A list whose length runs past the frame is not this state's to describe.
    lines = decode(etherFrame(0x88B5, {200, 0, 1, 1}));
    // A head of 200 claims far more than the four bytes present, so not even the head is shown.
    for (const auto& line : lines) EXPECT_FALSE(line.text.starts_with("ITEM")) << line.text;
    // A step past the frame is not taken.
    lines = decode(etherFrame(0x88B6, {1, 2, 3}));
    // The far state's step of 1000 leaves the frame, so its single visit is not appended.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.text.starts_with("ITEM"); }), 0);
}

// Offsets here are positions in the whole frame. Each tag or extension header shifts everything
// after it, and the expected values carry that shift.
TEST_F(ParseGraphTest, TaggedHeadersKeepTheirRealPositions) {
    const auto images = compileFixture(shippedSources("protocol"), shippedSources("names"));
    load(images.protocolFile, images.nameFile);
    struct Expect {
        const char* frame;
        const char* text;
        int offset;
    };
    const Expect expected[] = {
        {"vlan-udp", "VLAN  VLAN ID        100", 14},
        {"vlan-udp", "IP    Source address 192.9.200.25", 30},
        {"vlan-udp", "UDP   Dest. port     53 (domain)", 40},
        {"qinq-arp", "VLAN  VLAN ID        10", 18},
        {"qinq-arp", "ARP   Target IP addr 192.9.200.26", 46},
        {"ipv6-tcp-syn", "TCP   Dest. port     22 (ssh)", 56},
        {"ipv6-tcp-syn", "TCPOP Shift count    7 (multiply by 128)", 93},
        {"ipv6-extension-headers", "UDP   Dest. port     514 (syslog)", 80},
        {"icmpv6-unreachable", "UDP   Dest. port     69 (tftp)", 104},
    };
    // Each expectation names a golden frame and one exact line. The trace shows both when a line
    // is absent or misplaced.
    for (const auto& e : expected) {
        SCOPED_TRACE(std::string(e.frame) + ": " + e.text);
        const auto lines = decode(frameNamed(e.frame));
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text == e.text; });
        ASSERT_NE(found, lines.end());
        EXPECT_EQ(found->frameOffset, e.offset);
    }
}

// A new layer, template, name table, UDP port entry and graph state are all added as source text.
// The decoder is then expected to reach and describe the protocol with nothing else changed.
TEST_F(ParseGraphTest, AProtocolAddedThroughTheDataSourcesAloneDecodes) {
    auto protocol = shippedSources("protocol");
    // The Data field repeats up to 255 times over the payload. Kind looks up its value in the
    // made-up-kinds table.
    protocol.push_back({"protocol/90-made-up.txt",
                        "layer 40 MADE \"Made-up Protocol\"\n"
                        "template 420 made-up\n"
                        "field \"Made-up\" MADE 124 0 0 separator kind=title\n"
                        "field Version   MADE 124 0 1 number\n"
                        "field Kind      MADE 124 1 1 number names=made-up-kinds\n"
                        "field Length    MADE 24  2 2 number\n"
                        "field Data      DATA 124 4 8 hex-chars kind=payload repeat=255\n"
                        "entry udp-port 5999 made-up\n"
                        "state made-up template=420\n"});
    auto names = shippedSources("names");
    // The table is keyed by one byte shown in decimal, so kind 2 is shown as "goodbye".
    names.push_back({"names/100-made-up-kinds.txt", "table 100 made-up-kinds keylength=1 keys=decimal\n1 hello\n2 goodbye\n"});
    // Port 5999 also gets a name in the shipped UDP port table, which gives the "(made-up)" suffix
    // on the destination port line.
    for (auto& source : names)
        if (source.path.ends_with("05-udp-ports.txt")) source.text += "5999 made-up\n";
    const auto images = compileFixture(protocol, names);
    load(images.protocolFile, images.nameFile);

    // IPv4, UDP 1034 -> 5999, then version 1, kind 2, length 8, "bye!".
    const std::vector<uint8_t> frame = {
        0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2, 0x08, 0x00, 0x20, 0x07, 0x0D, 0x63, 0x08, 0x00, 0x45, 0x00,
        0x00, 0x24, 0x01, 0x06, 0x00, 0x00, 0x40, 0x11, 0x00, 0x00, 0xC0, 0x09, 0xC8, 0x19, 0xC0, 0x09,
        0xC8, 0x1A, 0x04, 0x0A, 0x17, 0x6F, 0x00, 0x10, 0x00, 0x00, 0x01, 0x02, 0x00, 0x08, 'b',  'y',
        'e',  '!',
    };
    // At the normal detail level the last eleven lines cover the end of UDP and all of the made-up
    // protocol. The UDP length of 16 is the 8-byte header plus 4 header bytes of the made-up
    // protocol plus "bye!".
    const auto lines = texts(frame, NETSIFT_DETAIL_NORMAL);
    // Only the tail is compared, so the shipped layers before UDP can change without touching this
    // test.
    const std::vector<std::string> tail(lines.end() - 11, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "UDP   Dest. port     5999 (made-up)",
                        "UDP   Length         16",
                        "UDP   Checksum       00.00",
                        "",
                        "MADE  *************  Made-up Protocol  ************",
                        "MADE  ",
                        "MADE  Version        1",
                        "MADE  Kind           2 (goodbye)",
                        "MADE  Length         8",
                        "DATA  ",
                        "DATA  Data   0/0046  62.79.65.21             bye!",
                    }));
}

// Measures of what stands at the position: DNS names, BER elements, text lines, and reads
// of three bytes or under a mask. Each case is a walk over one frame of its own EtherType.
TEST_F(ParseGraphTest, MeasuresTakeTheWalkOverNamesBerElementsAndLines) {
    // Each EtherType from 0x88B5 to 0x88B9 enters a state that measures its own length and step in
    // a different way.
    const std::string graph =
        "layer 21 MSG \"\"\n"
        "template 301 name\nfield Name MSG 124 0 0 dns-name\n"
        "template 302 line\nfield Line MSG 124 0 0 escaped\n"
        "template 303 ber\nfield Header MSG 124 0 0 hex\n"
        "entry ethertype 0x88B5 names\n"
        "state names template=301 length=name:0 advance=name:0 next=name\n"
        "state name template=301 length=name:0 advance=name:0 next=name\n"
        "entry ethertype 0x88B6 lines\n"
        "state lines template=302 length=line-text:0 advance=line:0 next=lines\n"
        "entry ethertype 0x88B7 ber\n"
        "state ber template=303 length=ber-header:0 advance=ber-size:0 next=ber\n"
        "entry ethertype 0x88B8 masked\n"
        "state masked template=300 advance=0:2&0x1FF+2 next=masked\n"
        "entry ethertype 0x88B9 wide\n"
        "state wide template=300 advance=0:3 next=wide\n";
    // The graph must load, or every case below would see only MAC and data lines.
    load(compileFixture({{"p.txt", std::string(kItemSources) + graph}}).protocolFile);
    ASSERT_TRUE((loadedFiles().graph.states != nullptr));
    // This is a 13-byte name spanning 14 to 26, reused as the first name of the pointer case.
    const std::vector<uint8_t> longName = {7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 3, 'o', 'r', 'g', 0};
    const struct {
        const char* what;
        uint16_t type;
        std::vector<uint8_t> bytes;
        std::vector<std::pair<std::string, int>> expected;  // the MSG and ITEM lines
    } cases[] = {
        // The first state marks nothing: pointers count from the frame's start, so one
        // pointing back at the first name (offset 14) reads it again.
        {"names, a pointer back, the root", 0x88B5,
         [&] { auto b = longName; b.insert(b.end(), {3, 'w', 'w', 'w', 0xC0, 14, 0}); return b; }(),
         {{"MSG   Name           example.org", 14}, {"MSG   Name           www.example.org", 27}, {"MSG   Name           <Root>", 33}}},
        {"a pointer to itself, one past the frame", 0x88B5, {0xC0, 14, 0xC0, 0xFF},
         {{"MSG   Name           <loop>", 14}, {"MSG   Name           <cut>", 16}}},
        {"a label longer than the frame ends the walk", 0x88B5, {1, 'a', 0, 0x3F, 'b', 'c'},
         {{"MSG   Name           a", 14}}},
        {"lines, an empty one, then one without LF", 0x88B6,
         {'G', 'E', 'T', ' ', '/', '\r', '\n', 'H', ':', 'a', '\n', '\r', '\n', 'b', 'o', 'd', 'y'},
         {{"MSG   Line           GET /", 14}, {"MSG   Line           H:a", 21}, {"MSG   Line           <none>", 25}}},
        {"BER: short form, long form, then a length past the frame", 0x88B7,
         {0x02, 0x01, 0x05, 0x04, 0x81, 0x03, 'a', 'b', 'c', 0x30, 0x84, 0x00, 0x00, 0x01},
         {{"MSG   Header         02.01", 14}, {"MSG   Header         04.81.03", 17}}},
        {"a masked length", 0x88B8, {0xFE, 0x01, 0xAA, 0x02, 0x00, 0xBB, 0xCC},
         {{"ITEM  Item           254", 14}, {"ITEM  Item           2", 17}}},
        {"a three-byte length", 0x88B9, {0x00, 0x00, 0x04, 0xAA, 0x00, 0x00, 0x03},
         {{"ITEM  Item           0", 14}, {"ITEM  Item           0", 18}}},
    };
    // Each case decodes one frame and keeps just the MSG and ITEM lines with their offsets.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, int>> seen;
        for (const auto& line : decode(etherFrame(c.type, c.bytes)))
            if (line.text.starts_with("MSG") || line.text.starts_with("ITEM")) seen.emplace_back(line.text, line.frameOffset);
        // Traces: masked at 14 reads FE01, and 0x1FF of that is 1, plus 2 gives 17. At 17 it reads
        // 0200, giving 0 plus 2, which is 19. The step from 19 would leave the frame. The
        // three-byte case steps 4 to 18, then 3 to the frame end at 21.
        EXPECT_EQ(seen, c.expected);
    }
}

// Names in a message the graph marked count their pointers from its start, not the frame's.
TEST_F(ParseGraphTest, NamePointersCountFromTheMarkedMessage) {
    // The head state only marks the message start at 14 and steps two bytes. Name pointers after
    // it count from 14.
    const std::string graph =
        "layer 21 MSG \"\"\n"
        "template 301 name\nfield Name MSG 124 0 0 dns-name\n"
        "entry ethertype 0x88B5 head\n"
        "state head mark advance=2 next=name\n"
        "state name template=301 length=name:0 advance=name:0 next=name\n";
    // The frame holds a two-byte header, then "a.b" at message offset 2 spanning 16 to 20, then
    // "c" and a pointer to offset 2 at 21.
    load(compileFixture({{"p.txt", std::string(kItemSources) + graph}}).protocolFile);
    // A two-byte header at 14, "a.b" at message offset 2, then "c" and a pointer to it.
    const auto lines = decode(etherFrame(0x88B5, {0xFF, 0xFF, 1, 'a', 1, 'b', 0, 1, 'c', 0xC0, 2}));
    std::vector<std::string> names;
    for (const auto& line : lines)
        if (line.text.starts_with("MSG")) names.push_back(line.text);
    // The pointer 0xC0 2 resolves to message offset 2, which is frame offset 16. Counted from the
    // frame start, it would land inside the MAC header.
    EXPECT_EQ(names, (std::vector<std::string>{"MSG   Name           a.b", "MSG   Name           c.a.b"}));
}

// A wildcard is taken only where the bytes confirm it; elsewhere the frame decodes as if
// there were none.
TEST_F(ParseGraphTest, AWildcardEntryIsTakenOnlyWhereItsSelectorMatches) {
    // The shipped wildcard line is erased up to its line end and the newline is kept, so the line
    // numbers of the other entries stay put.
    auto protocol = shippedSources("protocol");
    // A point has one wildcard: the shipped one (TLS) makes way for this test's own.
    for (auto& source : protocol)
        if (const auto at = source.text.find("entry tcp-port any "); at != std::string::npos)
            source.text.erase(at, source.text.find('\n', at) - at);
    // plain has no wildcard at all and gives the output to compare against.
    const auto plain = compileFixture(protocol, shippedSources("names"));
    // The guess state selects on the first two bytes of the segment data and ends the walk on
    // 0x1603. Other values find no matching edge.
    protocol.push_back({"protocol/90-guess.txt",
                        "layer 40 GUESS \"\"\n"
                        "template 420 guess\nfield Guess GUESS 124 0 2 hex\n"
                        "entry tcp-port any guess\n"
                        "state guess template=420 select=0:2\n"
                        "on 0x1603 stop\n"});
    const auto guessing = compileFixture(protocol, shippedSources("names"));
    // IPv4, TCP 40000 -> 9999 (a port without an entry), then two bytes of data.
    auto segment = [](uint8_t first) {
        // The frame is 56 bytes long, and its last two bytes are the data, at 54 and 55. The
        // second data byte is always 3.
        return std::vector<uint8_t>{
            0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2, 0x08, 0x00, 0x20, 0x07, 0x0D, 0x63, 0x08, 0x00, 0x45, 0x00,
            0x00, 0x2A, 0x01, 0x06, 0x00, 0x00, 0x40, 0x06, 0x00, 0x00, 0xC0, 0x09, 0xC8, 0x19, 0xC0, 0x09,
            0xC8, 0x1A, 0x9C, 0x40, 0x27, 0x0F, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x50, 0x18,
            0x01, 0x00, 0x00, 0x00, 0x00, 0x00, first, 0x03};
    };
    load(plain.protocolFile, plain.nameFile);
    const auto before = texts(segment(0x17));
    load(guessing.protocolFile, guessing.nameFile);
    // With 0x17 the selector cannot match, so the output with the wildcard equals the output
    // without it, line for line.
    EXPECT_EQ(texts(segment(0x17)), before);
    const auto guessed = decode(segment(0x16));
    const auto line = std::find_if(guessed.begin(), guessed.end(), [](const auto& l) { return l.text.starts_with("GUESS"); });
    ASSERT_NE(line, guessed.end());
    EXPECT_EQ(line->text, "GUESS Guess          16.03");
    // With 0x16 the selector reads 16.03 at the start of the data, at 54.
    EXPECT_EQ(line->frameOffset, 54);
}

// Template memory: sets of kind 1 describe templates (an ID, a field count, then a type
// and a length word a field), sets of kind 2 carry records (an ID, then a length byte).
// Type 7 of two bytes has a prototype of its own; any other type takes the last one.
TEST_F(ParseGraphTest, KeptTemplatesShowTheRecordsOfLaterSetsAndOnlyWhileTheyFit) {
    // Template 600 is the record prototype: a Record separator, a field at 7 for type 7, and a
    // field at -1 used for every other type.
    const std::string graph =
        "template 433 raw\nfield Raw ITEM 124 0 0 hex\n"
        "template 434 specifier\nfield Specifier ITEM 4 0 4 hex\n"
        "template 600 prototypes\nfield Record ITEM 124 0 0 separator\n"
        "field Wide ITEM 124 7 2 number\nfield \"\" ITEM 124 -1 0 hex\n"
        "entry ethertype 0x88B5 set\n"
        "state set select=0:1 list=stop need=3\n"
        "on 1 template\n"
        "on 2 records\n"
        "state template template=300 select=1:1 keep-template enter=2:1*4+3 advance=3 next=specifier\n"
        "state specifier template=434 list=set need=4 keep-field advance=4 next=specifier\n"
        "state records template=300 enter=2:1+3 advance=3 next=recall\n"
        "state recall template=600 select=-2:1 recall next=rest bad=raw\n"
        "state raw template=433 length=rest advance=rest next=rest\n"
        "state rest template=433 list=set need=1 length=rest advance=rest next=rest\n";
    // The item sources and this graph are compiled alone, so the graph numbers its templates from
    // 433.
    load(compileFixture({{"p.txt", std::string(kItemSources) + graph}}).protocolFile);
    ASSERT_TRUE((loadedFiles().graph.states != nullptr));
    // The name is padded to 15 columns after the "ITEM" label and two spaces, matching the lines
    // shown by the decoder.
    auto line = [](const std::string& name, const std::string& value) {
        return "ITEM  " + name + std::string(15 - name.size(), ' ') + value;
    };
    // A kind-1 set is built from its ID, a field count, then four big-endian bytes per field:
    // type, then length.
    auto templateSet = [](uint8_t id, std::vector<std::pair<uint16_t, uint16_t>> fields) {
        std::vector<uint8_t> bytes{1, id, static_cast<uint8_t>(fields.size())};
        for (auto [type, length] : fields)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type),
                                       static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
        return bytes;
    };
    // A kind-2 set is built from its ID and a byte count, then the raw record bytes.
    auto recordSet = [](uint8_t id, std::vector<uint8_t> records) {
        std::vector<uint8_t> bytes{2, id, static_cast<uint8_t>(records.size())};
        bytes.insert(bytes.end(), records.begin(), records.end());
        return bytes;
    };
    // This joins the sets end to end into one payload, so one frame can define templates and then
    // use them.
    auto join = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> bytes;
        for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
        return bytes;
    };
    // Offsets follow the sets: a template set takes 3 + 4 × fields bytes from 14, then the record
    // set's three header bytes come before its records.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::pair<std::string, int>> expected;  // the Record, field and Raw lines
    } cases[] = {
        {"two whole records, then a byte too few for a third",
         join({templateSet(5, {{7, 2}, {9, 1}}), recordSet(5, {1, 2, 0xAA, 0, 3, 0xBB, 0xCC})}),
         {{line("Record", ""), 28}, {line("Wide", "258"), 28}, {line("Type 9", "AA"), 30},
          {line("Record", ""), 31}, {line("Wide", "3"), 31}, {line("Type 9", "BB"), 33}, {line("Raw", "CC"), 34}}},
        {"records of a template not kept, or kept only later, are bytes",
         join({recordSet(6, {1, 2}), templateSet(6, {{7, 2}})}),
         {{line("Raw", "01.02"), 17}}},
        // A line without bytes stands at the next line's offset.
        {"a variable length: one byte, or 255 and two more; a field of no bytes shows nothing",
         join({templateSet(5, {{9, 0xFFFF}, {7, 0}}), recordSet(5, {2, 'a', 'b', 255, 0, 1, 'c', 0, 0})}),
         {{line("Record", ""), 29}, {line("Type 9", "61.62"), 29}, {line("Record", ""), 34},
          {line("Type 9", "63"), 34}, {line("Record", ""), 36}, {line("Record", ""), 36}}},
        {"a variable length past the set's end cuts the record",
         join({templateSet(5, {{9, 0xFFFF}}), recordSet(5, {1, 'a', 9, 'b'})}),
         {{line("Record", ""), 25}, {line("Type 9", "61"), 25}, {line("Raw", "09.62"), 26}}},
        {"the last template of an ID is the one recalled",
         join({templateSet(5, {{7, 2}}), templateSet(5, {{9, 1}}), recordSet(5, {0xEE})}),
         {{line("Record", ""), 31}, {line("Type 9", "EE"), 31}}},
    };
    // Item lines for set headers and Specifier lines for field entries are filtered out below,
    // leaving only what the recalled templates produce.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, int>> seen;
        for (const auto& l : decode(etherFrame(0x88B5, c.bytes)))
            if (l.text.starts_with("ITEM") && !l.text.starts_with("ITEM  Item") && !l.text.starts_with("ITEM  Specifier"))
                seen.emplace_back(l.text, l.frameOffset);
        // Trace of the first case: the template set spans 14 to 24 and the records start at 28.
        // Wide reads 0102, which is 258, at 28 and AA at 30; the next record starts at 31. CC at
        // 34 is too short for a three-byte record and is shown as Raw.
        EXPECT_EQ(seen, c.expected);
    }

    // The memory is bounded: the 33rd template of a frame is not kept, nor one whose fields
    // would pass the 128 a frame keeps; the templates kept before them still are.
    std::vector<std::vector<uint8_t>> parts;
    // Thirty-three one-field templates are sent, with IDs 1 to 33, each seven bytes long.
    for (uint8_t id = 1; id <= 33; ++id) parts.push_back(templateSet(id, {{9, 1}}));
    parts.push_back(recordSet(32, {0x32}));
    parts.push_back(recordSet(33, {0x33}));
    auto lines = decode(etherFrame(0x88B5, join(parts)));
    auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text == text; });
    };
    // Template 32 is still kept, so its record is decoded through it.
    EXPECT_EQ(count(line("Type 9", "32")), 1);
    // Template 33 was not kept, so its one record byte falls back to Raw.
    EXPECT_EQ(count(line("Raw", "33")), 1);
    using Fields = std::vector<std::pair<uint16_t, uint16_t>>;
    // The field counts are 12, 100, 16 and 13. The first three add up to exactly 128, so template
    // 4 would pass the limit and is not kept.
    lines = decode(etherFrame(0x88B5, join({templateSet(1, Fields(12, {9, 1})), templateSet(2, Fields(100, {7, 2})),
                                            templateSet(3, Fields(16, {7, 2})), templateSet(4, Fields(13, {9, 1})),
                                            recordSet(1, std::vector<uint8_t>(12, 0x11)),
                                            recordSet(4, std::vector<uint8_t>(13, 0x44))})),
                   NETSIFT_DETAIL_NORMAL);
    // Template 1 was kept before the limit was reached, so all twelve of its one-byte records
    // decode.
    EXPECT_EQ(count(line("Type 9", "11")), 12);
    EXPECT_EQ(count(line("Type 9", "44")), 0);
    // Template 4's thirteen bytes are not decoded as records. At the normal level they show as a
    // single Raw line, with the value given here.
    EXPECT_EQ(count(line("Raw", "44.44.44.44.44.44.44.44")), 1);
}

}  // namespace
}  // namespace netsift::testing
