// Loading SYSTEM.BIN: the directory, tables back to back in the store, the file's
// checks, and files that are cut short, oversized or corrupt.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "output/decode_state.h"
#include "files/name_file.h"
#include "files/protocol_file.h"
#include "platform/message_box.h"
#include "support/decode_harness.h"
#include "support/process_access.h"
#include "name_source.h"
#include "tools/data_fixture.h"

namespace netsift::testing {
namespace {

// The box text is compared character for character, so it must match exactly what the loader shows
// when SYSTEM.BIN is missing.
constexpr const char* kMissingText =
    "Please make shure that the SYSTEM.BIN file is located on the same directory as the NETSIFT.DLL file. "
    "Without properly loaded SYSTEM.BIN file protocol decoder abilities are decreased.";
constexpr const char* kMissingCaption = "NETSIFT.DLL:  error loading file SYSTEM.BIN";

// The sources are listed as tables 2, 0, 20, yet the loaded store packs them as 0, 2, 20, so
// placement follows table order and not source order.
const std::vector<data::SourceFile> kNameSources = {
    {"ethertypes.txt", "table 2 ethertypes\n0800 IPv4\n0806 ARP\n86DD IPv6\n"},
    {"stations.txt", "table 0 stations\n08:00:20:09:4e:d2 gateway\n"},
    {"ports.txt", "table 20 ports keylength=2  # not a fixed table\n0050 http\n"},
};

// A one-layer protocol file is the default for every load, so descriptions load and only the name
// file varies.
Bytes protocolFile() { return compileFixture({{"p.txt", "layer 0 MAC \"Media\"\n"}}).protocolFile; }

// Byte i holds i + 1 truncated to 8 bits, so 256 bytes run 1..255 then 0. The distinct values
// reveal misplaced or reordered bytes.
Bytes counting(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

// This walks every slot and checks the directory's rules. An absent slot has no table. A present
// one has a nonzero length and lies wholly inside the store. It returns the present slot numbers
// in ascending order, and the corrupt-file test relies on it as its bounds check.
std::vector<unsigned> presentSlots() {
    std::vector<unsigned> slots;
    for (unsigned i = 0; i < kNameTableSlots; ++i) {
        const auto& slot = loadedFiles().nameDirectory[i];
        if (!slot.present) {
            EXPECT_EQ(slot.table, nullptr) << i;
            continue;
        }
        EXPECT_NE(slot.table, nullptr) << i;
        EXPECT_GT(slot.byteLength, 0) << i;
        EXPECT_GE(slot.table, loadedFiles().nameBuffer) << i;
        EXPECT_LE(slot.table + slot.byteLength, loadedFiles().nameBuffer + kNameBufferSize) << i;
        slots.push_back(i);
    }
    return slots;
}

// This is only meaningful for present slots, whose table points into the store.
std::size_t offsetOf(unsigned slot) { return static_cast<std::size_t>(loadedFiles().nameDirectory[slot].table - loadedFiles().nameBuffer); }

class NameFileTest : public ::testing::Test {
protected:
    // The globals are destroyed and both files removed first, so each load starts from an empty
    // directory and a nullopt really means a missing file. Init must return 1 even for missing or
    // bad files; failures show only as boxes or absent slots.
    void load(const std::optional<Bytes>& nameFile, const std::optional<Bytes>& protocol = protocolFile()) {
        globalVarsDestroy();
        workDir.remove("PROTOCOL.PTC");
        workDir.remove("SYSTEM.BIN");
        if (protocol) workDir.write("PROTOCOL.PTC", *protocol);
        if (nameFile) workDir.write("SYSTEM.BIN", *nameFile);
        ASSERT_EQ(globalVarsInit(), 1);
    }
    void TearDown() override { globalVarsDestroy(); }

    TemporaryWorkDir workDir;
    // Captured boxes accumulate across loads within one test, which is why later checks count 2
    // and then 4.
    MessageBoxCapture boxes;
};

TEST_F(NameFileTest, LoadsCompiledTablesBackToBackInTableOrder) {
    load(compileFixture({}, kNameSources).nameFile);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(loadedFiles().descriptionsLoaded, 1);  // the protocol file is read first
    ASSERT_EQ(presentSlots(), (std::vector<unsigned>{0, 2, 20}));
    // Each table must start where the previous one ended, with no gaps or padding.
    std::size_t expectedAt = 0;
    for (unsigned slot : {0u, 2u, 20u}) {
        EXPECT_EQ(offsetOf(slot), expectedAt) << slot;
        expectedAt += loadedFiles().nameDirectory[slot].byteLength;
    }
    // The expected ethertypes table is built by hand from hex keys and encoded. The loaded bytes
    // must equal that encoding exactly.
    data::NameTableSource ethertypes{2, "ethertypes", 2, {}, "", 0};
    std::array<uint8_t, 6> key{};
    unsigned length;
    for (auto [text, name] : {std::pair{"0800", "IPv4"}, {"0806", "ARP"}, {"86DD", "IPv6"}}) {
        data::parseKey(text, key, length);
        ethertypes.entries.push_back({key, name, 0});
    }
    const Bytes plain = data::encodeNameTable(ethertypes);
    ASSERT_EQ(loadedFiles().nameDirectory[2].byteLength, plain.size());
    EXPECT_EQ(Bytes(loadedFiles().nameDirectory[2].table, loadedFiles().nameDirectory[2].table + plain.size()), plain);
}

TEST_F(NameFileTest, MissingFilesShowTheirBoxesInLoadOrder) {
    load(std::nullopt);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, kMissingText);
    EXPECT_EQ(boxes.boxes()[0].caption, kMissingCaption);
    EXPECT_EQ(boxes.boxes()[0].style, MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
    EXPECT_TRUE(presentSlots().empty());
    EXPECT_EQ(loadedFiles().descriptionsLoaded, 1);

    load(compileFixture({}, kNameSources).nameFile, std::nullopt);  // tables load without descriptions
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].caption, "NETSFT.DLL:  error loading file PROTOCOL.PTC");
    EXPECT_EQ(presentSlots(), (std::vector<unsigned>{0, 2, 20}));

    load(std::nullopt, std::nullopt);
    // The protocol file's box comes before the name file's, matching the order in which init reads
    // them.
    ASSERT_EQ(boxes.boxes().size(), 4u);
    EXPECT_EQ(boxes.boxes()[2].caption, "NETSFT.DLL:  error loading file PROTOCOL.PTC");
    EXPECT_EQ(boxes.boxes()[3].caption, kMissingCaption);
    EXPECT_TRUE(presentSlots().empty());  // the directory starts empty on every load
}

TEST_F(NameFileTest, RefusesWrongHeadersAndAZeroTableCountSilently) {
    const Bytes good = compileFixture({}, kNameSources).nameFile;
    // Each case overwrites one 16-bit header word of a good file, and every one must leave all
    // slots empty.
    const struct {
        const char* what;
        std::size_t at;
        uint16_t word;
    } cases[] = {
        {"format 0", 83, 0}, {"version 521", 85, 521}, {"signature 655", 87, 655},
        {"protocol file's version", 85, 0x0401},
    };
    for (const auto& c : cases) {
        Bytes file = good;
        setWord(file, c.at, c.word);
        load(file);
        EXPECT_TRUE(presentSlots().empty()) << c.what;
    }
    Bytes noTables = good;
    noTables[89] = 0;  // records follow, but none is announced
    load(noTables);
    EXPECT_TRUE(presentSlots().empty());
    // None of the header cases nor the zero count showed a box; only a missing file does.
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(NameFileTest, PlacesRecordsAsTheFileOrdersThem) {
    // Lengths 10, 7 and 4 lie at 0, 10 and 17; an empty table takes no room and stays
    // absent; a second table 7 replaces the first, which keeps its bytes.
    load(nameFileWith(6, {{3, counting(10)}, {5, counting(7)}, {9, {}}, {7, counting(4)}, {11, counting(9)},
                          {7, counting(2)}}));
    EXPECT_EQ(presentSlots(), (std::vector<unsigned>{3, 5, 7, 11}));
    EXPECT_EQ(offsetOf(3), 0u);
    EXPECT_EQ(offsetOf(5), 10u);
    // Table 11 follows the first table 7: 17 + 4 = 21. The second table 7 then lands at 21 + 9 =
    // 30.
    EXPECT_EQ(offsetOf(11), 21u);
    EXPECT_EQ(offsetOf(7), 30u);
    EXPECT_EQ(loadedFiles().nameDirectory[7].byteLength, 2);
    // Unscrambled in place: an odd length keeps its last byte as stored.
    EXPECT_EQ(Bytes(loadedFiles().nameDirectory[11].table, loadedFiles().nameDirectory[11].table + 9), counting(9));
    // The replaced table 7 still occupies 17..21 even though no slot points there any more.
    EXPECT_EQ(Bytes(loadedFiles().nameBuffer + 17, loadedFiles().nameBuffer + 21), counting(4));
}

TEST_F(NameFileTest, UnusableRecordsStayAbsentAndTheRestLoads) {
    load(nameFileWith(5, {{142, counting(8)}, {0xFFFF, counting(3)}, {1, Bytes(60000, 1)}, {2, Bytes(50000, 2)},
                          {4, counting(6)}}));
    // 142 and 65535 have no slot; table 2 would overflow the store after table 1.
    EXPECT_EQ(presentSlots(), (std::vector<unsigned>{1, 4}));
    // Table 4 sits right after table 1 at 60000, because 60000 + 50000 would pass the 100000-byte
    // store, so table 2 took no room.
    EXPECT_EQ(offsetOf(4), 60000u);
    EXPECT_EQ(Bytes(loadedFiles().nameDirectory[4].table, loadedFiles().nameDirectory[4].table + 6), counting(6));

    // 65535 + 34465 = 100000, so a table ending on the store's last byte still loads.
    load(nameFileWith(2, {{1, Bytes(65535, 1)}, {2, Bytes(34465, 2)}}));  // exactly fills the store
    EXPECT_EQ(presentSlots(), (std::vector<unsigned>{1, 2}));
}

TEST_F(NameFileTest, FilesCutShortKeepOnlyTheTablesReadWhole) {
    const Bytes good = nameFileWith(3, {{3, counting(10)}, {5, counting(7)}, {8, counting(4)}});
    for (std::size_t size = 0; size <= good.size(); ++size) {
        load(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        std::vector<unsigned> expected;
        // Records start at 92, then 92 + 4 + 10 = 106, then 106 + 4 + 7 = 117. A table counts only
        // once its last data byte is inside the file, and size 0 is an empty file.
        if (size >= 92 + 4 + 10) expected.push_back(3);
        if (size >= 92 + 14 + 4 + 7) expected.push_back(5);
        if (size >= 92 + 25 + 4 + 4) expected.push_back(8);
        ASSERT_EQ(presentSlots(), expected) << size;
    }
}

TEST_F(NameFileTest, CorruptFilesNeverReachOutsideTheStore) {
    const Bytes good = compileFixture({}, kNameSources).nameFile;
    // A fixed seed makes every round repeatable when one fails.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        Bytes file = good;
        // One to six bytes change per round. Half of them hit bytes 89 to 100, around the table
        // count and the first record, where corruption steers the most.
        for (int i = 0, flips = 1 + static_cast<int>(random() % 6); i < flips; ++i)
            file[random() % 2 ? 89 + random() % 12 : random() % file.size()] = static_cast<uint8_t>(random());
        // One round in four also truncates the file to a random size below its length, possibly
        // zero.
        if (random() % 4 == 0) file.resize(random() % file.size());
        load(file);
        presentSlots();  // checks every present slot lies inside the store
    }
}

}  // namespace
}  // namespace netsift::testing
