// The field-list walk over small hand-made field lists: which records become lines,
// repeated groups, the end of the walk, and the single line of an empty decode.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/process_state.h"
#include "files/file_layout.h"
#include "output/decode_state.h"
#include "output/field_walk.h"
#include "output/output_lines.h"
#include "files/field_record.h"
#include "files/protocol_file.h"
#include "names/name_table_builder.h"
#include "support/decode_harness.h"

namespace netsift::testing {
namespace {

// These match the option word that decodePacket builds: level 2 is 0x02, separators 0x10 and
// payload 0x20.
constexpr uint16_t kLevel2 = 0x02;
constexpr uint16_t kSeparators = 0x10;
constexpr uint16_t kPayload = 0x20;

// The record starts zeroed, so recordKind and repeatCount stay 0 unless set. Visibility 0x07 has
// all three level bits, so the field shows at every detail level.
FieldRecord field(const char* name, int16_t offset, uint8_t length, uint8_t displayType = 3) {
    FieldRecord record{};
    std::strncpy(record.fieldName, name, sizeof record.fieldName);
    record.layerIndex = 7;
    record.visibility = 0x07;
    record.frameOffset = offset;
    record.byteLength = length;
    record.displayType = displayType;
    record.valueMask = 0xFF;
    return record;
}

// A nonzero repeatCount makes the record a repeated group. The needs-data bit decides whether an
// element with no byte left in the decodable part still counts.
FieldRecord repeated(FieldRecord record, uint8_t count, bool needsData) {
    record.repeatCount = count;
    if (needsData) record.visibility |= kVisibilityNeedsData;
    return record;
}

// Writes a PROTOCOL.PTC with the given layer names and titles and 433 empty templates,
// in the scrambled form the loader reads.
void writeProtocolFile(const std::string& path, const std::vector<std::string>& shortNames,
                       const std::vector<std::string>& titles) {
    // The header is 111 zero bytes apart from the few bytes set below.
    std::vector<uint8_t> file(111, 0);
    auto word = [&](uint16_t value) {
        file.push_back(static_cast<uint8_t>(value));
        file.push_back(static_cast<uint8_t>(value >> 8));
    };
    // Each block is a count word, a length word, then the NUL-terminated strings. Each 16-bit
    // little-endian word of the strings is XORed with the block length and then complemented. An
    // odd last byte stays as it is.
    auto block = [&](const std::vector<std::string>& strings) {
        std::vector<uint8_t> data;
        for (const auto& text : strings) data.insert(data.end(), text.c_str(), text.c_str() + text.size() + 1);
        const auto length = static_cast<uint16_t>(data.size());
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            const auto scrambled = static_cast<uint16_t>(~((data[i] | data[i + 1] << 8) ^ length));
            data[i] = static_cast<uint8_t>(scrambled);
            data[i + 1] = static_cast<uint8_t>(scrambled >> 8);
        }
        word(static_cast<uint16_t>(strings.size()));
        word(length);
        file.insert(file.end(), data.begin(), data.end());
    };
    file[83] = 1;
    file[85] = 0x01, file[86] = 0x04;
    file[87] = 0xB1, file[88] = 0x49;
    block(shortNames);
    block({});
    block(titles);
    // 433 template entries follow, each a word holding its index XOR 0x0401, then five zero bytes.
    word(433);
    for (uint16_t i = 0; i < 433; ++i) {
        word(static_cast<uint16_t>(i ^ 0x0401));
        file.insert(file.end(), {0, 0, 0, 0, 0});
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

// The name column of a field line.
std::string nameColumn(const std::string& line) { return line.size() >= 20 ? line.substr(6, 14) : "<short line>"; }

class FieldWalkTest : public ::testing::Test {
protected:
    // The files point at a zeroed description store and are marked as loaded, so the walk formats
    // lines without reading any data file. The frame holds bytes 0 to 79.
    void SetUp() override {
        files.descriptionBuffer = descriptionStore.data();
        files.descriptionsLoaded = 1;
        for (int i = 0; i < 80; ++i) frame.push_back(static_cast<uint8_t>(i));
    }

    // Walks list with decodable length D, then marks a lost line as runDecode does.
    std::vector<StoredLine> walk(uint16_t decodable, uint16_t options = kLevel2, uint8_t limit = 255, uint8_t width = 55,
                                 SilentElements silent = SilentElements::counted) {
        // All decode state is reset on every call, so no cursor, option or full flag from an
        // earlier walk leaks in. Each walk also gets a freshly zeroed buffer sized for its limit
        // and width.
        buffer.assign(bufferBytesFor(limit, width), 0);
        frameLength = static_cast<uint16_t>(frame.size());
        DecodeStateVars& state = decoder.state;
        state = DecodeStateVars{};
        state.frame = frame.data();
        state.frameLengthRef = &frameLength;
        state.options = options;
        state.lineWidth = width;
        state.lineLimit = limit;
        state.lines = buffer.data();
        state.bufferSize = static_cast<uint16_t>(buffer.size());
        state.bufferFull = false;
        // Text is written from the start of the text pool, which lies after the record slots.
        state.textCursor = textPoolStart(decoder);
        decoder.fields.records = list.data();
        decoder.fields.count = static_cast<uint16_t>(list.size());

        DecodeRequest request{};
        request.lines = buffer.data();
        // walkPreparedList counts stored lines into request.lineCount. addMoreMarker must run
        // after it, because it marks the last stored line only when the walk left bufferFull set.
        walkPreparedList(decoder, request.lineCount, decodable, silent);
        addMoreMarker(decoder, request.lineCount);
        return storedLines(request);
    }

    static std::vector<std::string> texts(const std::vector<StoredLine>& lines) {
        std::vector<std::string> result;
        for (const auto& line : lines) result.push_back(line.text);
        return result;
    }

    std::vector<uint8_t> descriptionStore = std::vector<uint8_t>(kDescriptionBufferSize);
    DataFiles files;
    Decoder decoder{&files, nullptr};
    std::vector<uint8_t> frame;
    uint16_t frameLength = 0;
    std::vector<uint8_t> buffer;
    std::vector<FieldRecord> list;
};

// Hidden has visibility 0x05, which lacks the level-2 bit, so it is skipped. Masked shows byte 3
// under mask 0x0F as 03. Neither record at offset 10, the decodable end, makes a line. Each line
// copies layer, offset, length and mask from its record.
TEST_F(FieldWalkTest, VisibleFieldsBecomeLinesWithTheirRecordsPosition) {
    FieldRecord hidden = field("Hidden", 2, 1);
    hidden.visibility = 0x05;
    FieldRecord mask = field("Masked", 3, 1);
    mask.valueMask = 0x0F;
    FieldRecord needsData = field("AtEndData", 10, 1);
    needsData.visibility |= kVisibilityNeedsData;
    list = {field("First", 0, 2), hidden, mask, needsData, field("AtEnd", 10, 1)};

    const auto lines = walk(10);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"      First          00.01", "      Masked         03"}));
    EXPECT_EQ(lines[1].layerIndex, 7);
    EXPECT_EQ(lines[1].frameOffset, 3);
    EXPECT_EQ(lines[1].byteLength, 1);
    EXPECT_EQ(lines[1].valueMask, 0x0F);
    EXPECT_FALSE(decoder.state.bufferFull);
}

TEST_F(FieldWalkTest, RepeatedGroupsNumberTheirElementsAcrossTheFrame) {
    // With the needs-data bit a group stops once no byte of an element is left; without
    // it, one silent pass at the decodable length still counts an element.
    for (bool needsData : {true, false}) {
        // Data elements sit at 54, 58 and 62, the last covering bytes 62 to 65 inside the
        // decodable 66. Element numbers carry over into the next group, so Byte is numbered 3 with
        // the needs-data bit. Without the bit, an extra silent element at 66 is counted first, so
        // Byte becomes 4.
        list = {repeated(field("Data", 54, 4), 1, needsData), repeated(field("Byte", 65, 1), 1, needsData)};
        const auto lines = walk(66);
        ASSERT_EQ(lines.size(), 4u) << needsData;
        EXPECT_EQ(nameColumn(lines[0].text), "Data   0/0054 ");
        EXPECT_EQ(nameColumn(lines[1].text), "Data   1/0058 ");
        EXPECT_EQ(nameColumn(lines[2].text), "Data   2/0062 ");
        EXPECT_EQ(lines[2].text, "      Data   2/0062  3E.3F.40.41");
        EXPECT_EQ(lines[2].frameOffset, 62);
        EXPECT_EQ(nameColumn(lines[3].text), needsData ? "Byte   3/0065 " : "Byte   4/0065 ");
        // The walk writes into the list itself: the group's repeatCount reads 0 afterwards.
        EXPECT_EQ(list[0].repeatCount, 0);
    }
}

// A group of count 255 gets an empty lead line before its first element. This happens only when
// both separators and payload are on and a record that is not a title came before it. The lead
// line is the six-character layer column and carries the group's offset, 4.
TEST_F(FieldWalkTest, GroupOf255GetsALeadLineUnlessATitleOrNothingPrecedesIt) {
    FieldRecord title = field("Title", 0, 0, 9);
    title.recordKind = kKindLayerTitle;
    title.layerIndex = 200;  // no title for it: the title record itself shows nothing
    const FieldRecord group = repeated(field("Item", 4, 2), 255, true);
    const std::string lead = "      ";
    struct Case {
        const char* label;
        std::vector<FieldRecord> records;
        uint16_t options;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"field before, both bits", {field("Head", 0, 1), group}, kLevel2 | kSeparators | kPayload,
         {"      Head           00", lead, "      Item   0/0004  04.05"}},
        {"payload bit alone", {field("Head", 0, 1), group}, kLevel2 | kPayload,
         {"      Head           00", "      Item   0/0004  04.05"}},
        {"separators bit alone", {field("Head", 0, 1), group}, kLevel2 | kSeparators,
         {"      Head           00", "      Item   0/0004  04.05"}},
        {"title before", {title, group}, kLevel2 | kSeparators | kPayload, {"      Item   0/0004  04.05"}},
        {"first record", {group}, kLevel2 | kSeparators | kPayload, {"      Item   0/0004  04.05"}},
    };
    for (const Case& c : cases) {
        list = c.records;
        const auto lines = walk(6, c.options);
        EXPECT_EQ(texts(lines), c.expected) << c.label;
        if (c.expected.size() == 3) {
            EXPECT_EQ(lines[1].frameOffset, 4) << c.label;
        }
    }
}

// B's four bytes run past the decodable end at 4, so its line shows the two bytes that remain and
// its byteLength becomes 2. The walk ends there, so C never shows, and bufferFull is not set.
TEST_F(FieldWalkTest, CutFieldIsTheLastLine) {
    list = {field("A", 0, 2), field("B", 2, 4), field("C", 6, 2)};
    const auto lines = walk(4);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"      A              00.01", "      B              02.03"}));
    EXPECT_EQ(lines[1].byteLength, 2);
    EXPECT_FALSE(decoder.state.bufferFull);
}

TEST_F(FieldWalkTest, FullBufferEndsTheWalkAndMarksTheLastLine) {
    for (std::size_t fields : {3u, 5u}) {
        list.clear();
        for (std::size_t i = 0; i < fields; ++i) list.push_back(field("F", static_cast<int16_t>(i), 1));
        // With a limit of 3, three fields fill the buffer exactly and nothing is lost. Five fields
        // leave two lines unstored, which sets bufferFull, and the last stored line is padded with
        // 12 spaces before the marker.
        const auto lines = walk(60, kLevel2, 3);
        ASSERT_EQ(lines.size(), 3u);
        const bool lost = fields > 3;
        EXPECT_EQ(decoder.state.bufferFull, lost);
        EXPECT_EQ(lines[2].text, lost ? "      F              02" + std::string(12, ' ') + " <*there is more*>"
                                      : "      F              02");
    }
}

TEST_F(FieldWalkTest, GroupsThatCannotMoveOnEndAfterOneElement) {
    // A zero-length element never moves, shown or not.
    list = {repeated(field("Silent", 0, 0, 9), 1, false), repeated(field("Empty", 1, 0), 1, false), field("After", 2, 1)};
    EXPECT_EQ(texts(walk(10)), (std::vector<std::string>{"      Empt   1/0001  <none>", "      After          02"}));

    // Offsets past 32767 end the group instead of wrapping back into the frame.
    list = {repeated(field("High", 32760, 4), 1, false), field("After", 2, 1)};
    const auto lines = walk(65535);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nameColumn(lines[0].text), "High   0/32760");
    EXPECT_EQ(nameColumn(lines[1].text), "High   1/32764");
    EXPECT_EQ(lines[2].text, "      After          02");
}

TEST_F(FieldWalkTest, RepeatSuffixIsCutInsideTheName) {
    // 1001 silent elements first, so the next group's number needs 4 digits.
    list = {repeated(field("Skip", 0, 10, 9), 1, true), repeated(field("Abcdefgh", 10005, 1), 1, true)};
    list[1].layerIndex = 9;
    const auto lines = walk(10007);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nameColumn(lines[0].text), "Abcd 1001/1000");
    // The suffix is built outside the record: fieldName[14] still ends the name, and layerIndex
    // and visibility (0x07 plus the needs-data bit, 0x17) keep their values.
    EXPECT_EQ(list[1].fieldName[14], '\0');
    EXPECT_EQ(list[1].layerIndex, 9);
    EXPECT_EQ(list[1].visibility, 0x17);
}

TEST_F(FieldWalkTest, SilentGroupsCountTheElementsTheyWouldHaveWalked) {
    // A group of separators while separators are off shows nothing at any offset; it ends at
    // once, but the element numbers go on as if each had been walked: up to the decodable
    // end, or up to offset 32767, whichever comes first.
    const struct {
        int16_t offset;
        uint8_t length;
        uint16_t decodable;
        const char* expected;
    } cases[] = {
        {0, 10, 10007, "Abcd 1001/0005"},
        {32000, 100, 65535, "Abcd   8/0005 "},
        {-32768, 200, 7, "Abcd 164/0005 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        list = {repeated(field("Skip", c.offset, c.length, 9), 1, true), repeated(field("Abcdefgh", 5, 1), 1, true)};
        const auto lines = walk(c.decodable);
        ASSERT_GE(lines.size(), 1u);
        EXPECT_EQ(nameColumn(lines[0].text), c.expected);
    }
}

TEST_F(FieldWalkTest, NoLineIsLongerThanTheWidth) {
    for (uint8_t width : {uint8_t{1}, uint8_t{12}, uint8_t{30}}) {
        // Head, the lead line and the first Long elements fill the lines. The width must cut every
        // text, including the lead line and the last element, but must not change how many lines
        // are stored.
        list = {field("Head", 0, 1), repeated(field("Long", 1, 30), 255, true), field("Tail", 70, 5, 8)};
        const auto lines = walk(80, kLevel2 | kSeparators | kPayload, 255, width);
        EXPECT_EQ(lines.size(), 5u) << ::testing::PrintToString(texts(lines));
        for (const auto& line : lines) EXPECT_LE(line.text.size(), width);
    }
}

// Layers 0 to 2 have short names and titles, layer 3 has neither.
class TitleLinesTest : public FieldWalkTest {
protected:
    // The protocol file is written to a fresh temporary folder, loaded, and deleted at once. After
    // that, the tests use only what loadProtocolFile kept in files.
    void SetUp() override {
        FieldWalkTest::SetUp();
        char folder[] = "/tmp/netsift-walk-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string file = std::string(folder) + "/PROTOCOL.PTC";
        writeProtocolFile(file, {"IP", "TCP", "LONG"}, {"Internet IP", "TCP", std::string(41, 'T')});
        const LoadOutcome outcome = loadProtocolFile(files, file.c_str());
        std::remove(file.c_str());
        rmdir(folder);
        ASSERT_EQ(outcome.status, LoadStatus::loaded) << outcome.reason;
        ASSERT_EQ(files.descriptionsLoaded, 1);
    }

    // A title record is a zero-length, display-type-9 record of kind kKindLayerTitle for one
    // layer, placed at the given offset.
    static FieldRecord title(uint8_t layer, int16_t offset) {
        FieldRecord record = field("", offset, 0, 9);
        record.recordKind = kKindLayerTitle;
        record.layerIndex = layer;
        return record;
    }
    static FieldRecord in(uint8_t layer, FieldRecord record) {
        record.layerIndex = layer;
        return record;
    }
};

TEST_F(TitleLinesTest, BannersAndSeparatorsFollowTheTwoSwitches) {
    // Each banner is the short name padded to six characters, then the title between two equal
    // runs of asterisks, 51 characters in all: 6 + 15 + 15 + 15 for IP and 6 + 19 + 7 + 19 for
    // TCP.
    const std::string ipBanner = "IP    " + std::string(15, '*') + "  Internet IP  " + std::string(15, '*');
    const std::string tcpBanner = "TCP   " + std::string(19, '*') + "  TCP  " + std::string(19, '*');
    const std::string ip = "IP    TTL            00", tcp = "TCP   Port           01", other = "      Other          02";
    struct Case {
        uint16_t switches;
        std::vector<std::string> expected;
    };
    // With both switches off, titles show nothing. Separators alone put an empty line before the
    // second layer's title. Titles add a banner and a short-name line per titled layer, and the
    // separator is kept between them. Layer 3 has no title, and layer 2's title at offset 9, the
    // decodable end, shows nothing.
    const Case cases[] = {
        {0x00, {ip, tcp, other}},
        {0x10, {ip, "", tcp, other}},
        {0x08, {ipBanner, "IP    ", ip, "", tcpBanner, "TCP   ", tcp, other}},
        {0x18, {ipBanner, "IP    ", ip, "", tcpBanner, "TCP   ", tcp, other}},
    };
    for (const Case& c : cases) {
        list = {title(0, 0), in(0, field("TTL", 0, 1)), title(1, 1), in(1, field("Port", 1, 1)),
                title(3, 2), in(3, field("Other", 2, 1)), title(2, 9)};
        const auto lines = walk(9, kLevel2 | c.switches);
        EXPECT_EQ(texts(lines), c.expected) << c.switches;
        if (c.switches & 0x08) {
            EXPECT_EQ(lines[0].text.size(), 51u);
            EXPECT_EQ(lines[3].layerIndex, 1);  // the separator carries the title record's position
            EXPECT_EQ(lines[4].frameOffset, 1);
        }
    }
}

// A 41-character title leaves no room for leading asterisks. At width 60 only trailing ones follow
// it, and at width 40 the banner is simply cut. The short-name line follows in both cases.
TEST_F(TitleLinesTest, LongTitleHasNoLeadingAsterisks) {
    list = {title(2, 0)};
    const std::string longTitle(41, 'T');
    EXPECT_EQ(texts(walk(9, kLevel2 | 0x08, 255, 60)),
              (std::vector<std::string>{"LONG    " + longTitle + "  *****", "LONG  "}));
    list = {title(2, 0)};
    EXPECT_EQ(texts(walk(9, kLevel2 | 0x08, 255, 40)), (std::vector<std::string>{("LONG    " + longTitle).substr(0, 40), "LONG  "}));
}

// Name tables for the groups below: a station and two vendor prefixes, type fields, a
// few one-byte values, a context table and the fixed texts.
class SilentElementsTest : public TitleLinesTest {
protected:
    void SetUp() override {
        TitleLinesTest::SetUp();
        // Each pair is a table number and its built contents, which placeTable installs in files.
        // TearDown removes them again with clearDirectory.
        tables = {
            {0, buildNameTable({{{0x02, 0, 0, 0, 0, 1}, "host"}}, 8)},
            {1, buildNameTable({{{0x00, 0xAA, 0xBB}, "vend"}, {{0x11, 0x22, 0x33}, "acme"}}, 8)},
            {2, buildNameTable({{{0x08, 0x00}, "IPv4"}, {{0x00, 0x00}, "none"}}, 0)},
            {3, buildNameTable({{{0x00}, "zero"}, {{0x01}, "one"}}, 8)},
            {45, buildNameTable({{{0x00, 0x01}, "ctx"}}, 8)},
            {55, buildNameTable({{{150}, "fixed"}}, 8)},
        };
        for (const auto& [number, table] : tables) placeTable(files, number, table);
    }
    void TearDown() override { clearDirectory(files); }

    std::vector<std::pair<unsigned, std::vector<uint8_t>>> tables;
};

// A small, seeded generator whose sequence is the same with every standard library.
class Draw {
public:
    explicit Draw(uint32_t seed) : state(seed) {}
    // below steps a 64-bit linear congruential state and takes the bits from 33 up modulo the
    // bound. Every call advances the state, so the order of draws fixes every later value.
    unsigned below(unsigned bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>((state >> 33) % bound);
    }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <typename T, std::size_t N>
    T oneOf(const T (&choices)[N]) { return choices[below(N)]; }

private:
    uint64_t state;
};

// A record as the data files could hold it, drawn towards what groups meet: offsets before,
// inside, at and past the end of the frame, kinds and display types that show nothing,
// named values, zero lengths and the extremes of the offset.
FieldRecord drawRecord(Draw& draw, int frameLength) {
    static const char* const kNames[] = {"Data", "Ab", "Element", "Fourteen chars"};
    static const uint8_t kLevels[] = {0x07, 0x02, 0x02, 0x06, 0x01, 0x04};
    static const uint8_t kKinds[] = {0, 0, 0, 1, 1, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 200, 254, 255};
    static const uint8_t kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10, 11, 15, 18, 20, 24, 25, 26, 27, 31, 32, 33, 35, 36, 90};
    static const uint8_t kTables[] = {0, 0, 0, 0, 1, 2, 3, 45, 119, 150, 200, 250, 251, 252, 253, 254, 255};

    FieldRecord record = field("", 0, 0);
    const char* name = kNames[draw.below(4)];
    std::memcpy(record.fieldName, name, std::strlen(name));
    record.layerIndex = static_cast<uint8_t>(draw.below(4));
    record.visibility = static_cast<uint8_t>(draw.oneOf(kLevels) | (draw.chance(50) ? kVisibilityNeedsData : 0) |
                                             (draw.chance(20) ? kRoleSummary : 0));
    const unsigned where = draw.below(20);
    // One record in 20 starts within 300 bytes of -32768 and gets a length of 100 to 255.
    if (where == 0) {
        // Far before the frame: long elements keep the plain walk short.
        record.frameOffset = static_cast<int16_t>(-32768 + static_cast<int>(draw.below(300)));
        record.byteLength = static_cast<uint8_t>(100 + draw.below(156));
    } else {
        // Other offsets range from -30 to frameLength + 9. Lengths are 0 in 8% of cases; otherwise
        // 80% fall in 1 to 6 and the rest in 0 to 40.
        record.frameOffset = static_cast<int16_t>(static_cast<int>(draw.below(frameLength + 40)) - 30);
        record.byteLength = static_cast<uint8_t>(draw.chance(8) ? 0 : draw.chance(80) ? 1 + draw.below(6) : draw.below(41));
    }
    record.displayType = static_cast<uint8_t>(draw.oneOf(kTypes) | (draw.chance(45) ? kDisplayNamed : 0));
    record.recordKind = draw.oneOf(kKinds);
    record.nameTableNo = draw.oneOf(kTables);
    record.bitRange = static_cast<uint8_t>(draw.below(256));
    record.valueMask = draw.chance(75) ? uint8_t{0xFF} : static_cast<uint8_t>(draw.below(256));
    const unsigned repeat = draw.below(100);
    // repeatCount is 0 for a quarter of records, 1 for 55%, 255 for 10%, and any byte value for
    // the last 10%.
    record.repeatCount = static_cast<uint8_t>(repeat < 25 ? 0 : repeat < 80 ? 1 : repeat < 90 ? 255 : draw.below(256));
    return record;
}

// Each line with the frame bytes it is tied to, so that a difference in either shows.
std::vector<std::string> withPositions(const std::vector<StoredLine>& lines) {
    std::vector<std::string> result;
    for (const StoredLine& line : lines) {
        result.push_back(line.text + " @" + std::to_string(line.frameOffset) + "+" + std::to_string(line.byteLength) +
                         " layer " + std::to_string(line.layerIndex) + " mask " + std::to_string(line.valueMask));
    }
    return result;
}

std::string describe(const std::vector<FieldRecord>& records) {
    std::string text;
    for (const FieldRecord& r : records) {
        char line[160];
        // At most 15 characters of fieldName are read, whether or not the array holds a
        // terminator.
        std::snprintf(line, sizeof line,
                      "%.15s layer %u vis 0x%02X offset %d length %u type 0x%02X kind %u table %u bits 0x%02X mask 0x%02X "
                      "repeat %u\n",
                      r.fieldName, r.layerIndex, r.visibility, r.frameOffset, r.byteLength, r.displayType, r.recordKind,
                      r.nameTableNo, r.bitRange, r.valueMask, r.repeatCount);
        text += line;
    }
    return text;
}

// Counting the elements that cannot show anything is only a shortcut: over any list and
// frame it must store exactly the lines, positions and marker of formatting every element.
TEST_F(SilentElementsTest, CountingGivesTheLinesOfFormattingEveryElement) {
    Draw draw(20261214);
    for (int round = 0; round < 3000; ++round) {
        // About half the frame bytes are zero. The decodable length is the whole frame 70% of the
        // time, and otherwise any value from 0 to the length.
        frame.resize(1 + draw.below(48));
        for (uint8_t& byte : frame) byte = draw.chance(50) ? 0 : static_cast<uint8_t>(draw.below(256));
        const int length = static_cast<int>(frame.size());
        const auto decodable = static_cast<uint16_t>(draw.chance(70) ? length : draw.below(static_cast<unsigned>(length) + 1));
        std::vector<FieldRecord> drawn(1 + draw.below(5));
        for (FieldRecord& record : drawn) record = drawRecord(draw, length);
        static const uint16_t kLevelBits[] = {0x01, 0x02, 0x02, 0x04};
        // Each round takes one level bit plus a random mix of the titles, separators and payload
        // bits (0x08, 0x10, 0x20).
        const auto options = static_cast<uint16_t>(draw.oneOf(kLevelBits) | (draw.below(8) << 3));
        const auto limit = static_cast<uint8_t>(draw.chance(25) ? 1 + draw.below(6) : 255);
        const auto width = static_cast<uint8_t>(1 + draw.below(80));

        // The list is reloaded from drawn before each walk, because a walk changes the records it
        // reads, such as repeatCount.
        list = drawn;
        const auto counted = withPositions(walk(decodable, options, limit, width, SilentElements::counted));
        const bool countedFull = decoder.state.bufferFull;
        list = drawn;
        const auto formatted = withPositions(walk(decodable, options, limit, width, SilentElements::formatted));
        ASSERT_EQ(counted, formatted) << "round " << round << ", frame " << length << " bytes, decodable " << decodable
                                      << ", options 0x" << std::hex << options << std::dec << ", limit "
                                      << int{limit} << ", width " << int{width} << "\n"
                                      << describe(drawn);
        ASSERT_EQ(countedFull, decoder.state.bufferFull) << "round " << round;
    }
}

// The counting still spares the work where it is exact: a group that starts far before
// the frame formats a handful of its thousands of elements, and those inside the frame.
TEST_F(SilentElementsTest, GroupsFarBeforeTheFrameFormatFewElements) {
    // With the tables cleared, no value gets a name. In every case the group at -32768 has over
    // 30000 elements before the frame, yet fewer than 30 may be formatted. Tail must be the only
    // line.
    clearDirectory(files);  // no value has a name
    struct Case {
        const char* label;
        uint8_t displayType;
        uint8_t kind;
        uint8_t table;
    };
    const Case cases[] = {
        {"separator", 9, 0, 0},
        {"kind without rendering", 3, 1, 0},
        {"named by a table", 0x83, 1, 3},
        {"named as a hardware address", 0x83, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        frame.assign(20, 0x00);
        FieldRecord group = repeated(field("Many", -32768, 1, c.displayType), 1, true);
        group.recordKind = c.kind;
        group.nameTableNo = c.table;
        list = {group, field("Tail", 0, 1)};
        EXPECT_EQ(texts(walk(20)), std::vector<std::string>{"      Tail           00"});
        EXPECT_LT(decoder.state.fieldsFormatted, 30u);
    }
}

// The two reduced cases of walk-fixtures/README.md, decoded through a session over their
// own data files.
TEST(WalkFixtureTest, GroupsOfRecordsThatShowNothingWhenWhole) {
    struct Case {
        const char* folder;
        std::vector<StoredLine> expected;
    };
    const Case cases[] = {
        {"cut-silent-group", {{"ETH   Data   1/0018  45.46", 0, 18, 2, 0xFF}}},
        {"silent-group-marker",
         {{" (vend)", 0, -3, 1, 0xFF},
          {" (vend)", 0, -2, 1, 0xFF},
          {" (vend)", 0, -1, 1, 0xFF},
          {" (vend)", 0, 0, 1, 0xFF},
          {" (vend)", 0, 13, 1, 0xFF},
          {"ETH   Type           90.00", 0, 12, 2, 0xFF}}},
    };
    const std::vector<uint8_t> frame = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                        0x0a, 0x0b, 0x90, 0x00, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        char errbuf[NETSIFT_ERRBUF_SIZE] = "";
        // The session reads its data files from the fixture folder and fills errbuf when it cannot
        // open. The decode then runs with titles, separators and payload all off.
        netsift_session* session = netsift_open((std::string(NETSIFT_WALK_FIXTURES "/") + c.folder).c_str(), errbuf);
        ASSERT_NE(session, nullptr) << errbuf;
        std::vector<uint8_t> buffer;
        DecodeRequest request = sampleRequest(frame, buffer);
        request.showTitles = 0;
        request.showSeparators = 0;
        request.showPayload = 0;
        EXPECT_EQ(netsift_decode(session, &request), 1);
        EXPECT_EQ(withPositions(storedLines(request)), withPositions(c.expected));
        netsift_close(session);
    }
}

// With descriptions not loaded, even a visible field gives one empty line. With them loaded, a
// list that shows nothing also ends as one empty line.
TEST_F(FieldWalkTest, WithoutDescriptionsTheDecodeIsOneEmptyLine) {
    files.descriptionsLoaded = 0;
    list = {field("First", 0, 2)};
    const auto lines = walk(10);
    EXPECT_EQ(texts(lines), std::vector<std::string>{""});

    files.descriptionsLoaded = 1;
    list = {field("Hidden", 0, 0, 9)};
    EXPECT_EQ(texts(walk(10)), std::vector<std::string>{""});
}

TEST(FieldWalkRequestTest, DecodeWithoutProtocolFileIsOneEmptyLine) {
    // globalVarsInit runs inside the capture, so any box raised for the missing data files is
    // caught here, and descriptionsLoaded stays 0.
    MessageBoxCapture capture;  // the missing data files are reported, not shown
    ASSERT_EQ(globalVarsInit(), 1);
    ASSERT_EQ(processState().data.descriptionsLoaded, 0);
    std::vector<uint8_t> frame(60, 0x41), buffer;
    DecodeRequest request = sampleRequest(frame, buffer);
    EXPECT_EQ(decodePacket(&request), 1);
    EXPECT_EQ(storedTexts(request), std::vector<std::string>{""});

    // 256 has a low byte of 0, so not even the single empty line is stored.
    request.lineLimit = 256;  // a limit of 0 refuses even that line
    EXPECT_EQ(decodePacket(&request), 1);
    EXPECT_EQ(request.lineCount, 0);
    globalVarsDestroy();
}

}  // namespace
}  // namespace netsift::testing
