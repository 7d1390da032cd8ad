// Loading PROTOCOL.PTC: layout in the store, the checks that refuse a file, and files
// that are cut short or corrupt.
#include <cstring>
#include <functional>
#include <random>

#include "files/field_record.h"
#include "files/protocol_file.h"
#include "platform/message_box.h"
#include "protocol_fixture.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

// Text and caption are compared whole against the captured box, so they must match the library's
// message byte for byte.
constexpr const char* kMissingText =
    "Please make shure that the PROTOCOL.PTC file is located on the same directory as the NETSIFT.DLL file. "
    "Without properly loaded PROTOCOL.PTC protocol decoder won't be functional.";
constexpr const char* kMissingCaption = "NETSFT.DLL:  error loading file PROTOCOL.PTC";

// Reads the number-th TemplateEntry by byte offset from the table's start and copies it out, so no
// entry is read in place from the store.
TemplateEntry entry(unsigned number) {
    TemplateEntry copy;
    std::memcpy(&copy, reinterpret_cast<const uint8_t*>(loadedFiles().templateTable) + number * sizeof copy, sizeof copy);
    return copy;
}

// One past the store's last byte; the corruption test requires every pointer the loader hands out
// to lie below it.
const uint8_t* storeEnd() { return loadedFiles().descriptionBuffer + kDescriptionBufferSize; }

// Worked example for the first case, length 4: 'a','b' form the word 0x6261, its complement 0x9D9E
// XOR 4 gives 0x9D9A, stored as 0x9A, 0x9D; 'c',0 gives 0xFF98. With length 3 the word is XORed
// with 3 and the odd last byte stays as it is.
TEST(WordScrambling, StoresTheComplementOfEachWordXorTheLengthAndKeepsAnOddLastByte) {
    const struct {
        Bytes plain, stored;
    } cases[] = {
        {{'a', 'b', 'c', 0}, {0x9A, 0x9D, 0x98, 0xFF}},
        {{'a', 'b', 0}, {0x9D, 0x9D, 0x00}},
        {{0x42}, {0x42}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        Bytes bytes = c.plain;
        scrambleWords(bytes.data(), static_cast<uint16_t>(bytes.size()));
        EXPECT_EQ(bytes, c.stored);
        // Scrambling a second time restores the plain bytes, since complementing and XORing with
        // the same length each undo themselves.
        scrambleWords(bytes.data(), static_cast<uint16_t>(bytes.size()));
        EXPECT_EQ(bytes, c.plain);
    }
}

using ProtocolFileTest = LoadedLibraryTest;

TEST_F(ProtocolFileTest, LoadsLayerNamesAndTemplatesInTheStoreLayout) {
    load(fixtureProtocolFile());
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_EQ(loadedFiles().descriptionsLoaded, 1);

    EXPECT_STREQ(layerShortName(loadedFiles(), 0), "MAC");
    EXPECT_STREQ(layerShortName(loadedFiles(), 3), "");  // a gap between declared layers
    EXPECT_STREQ(layerShortName(loadedFiles(), 5), "IP");
    // Layer 6 lies past the last declared layer and 1000 past everything, so both give nullptr
    // rather than an empty name.
    EXPECT_EQ(layerShortName(loadedFiles(), 6), nullptr);
    EXPECT_EQ(layerShortName(loadedFiles(), 1000), nullptr);
    EXPECT_STREQ(layerTitle(loadedFiles(), 0), "Media Access Control");
    EXPECT_STREQ(layerTitle(loadedFiles(), 5), "Internet Protocol");
    EXPECT_EQ(layerTitle(loadedFiles(), 6), nullptr);

    // Short-name references, their strings, title references, titles, the template
    // table, a pad byte to an even position, then the template data back to back.
    constexpr std::size_t reference = sizeof(const char*);
    // Six references come first, one for each layer 0 to 5.
    const std::size_t shortNames = 6 * reference;
    EXPECT_EQ(layerShortName(loadedFiles(), 0), reinterpret_cast<const char*>(loadedFiles().descriptionBuffer) + shortNames);
    // The short-name strings follow: 4 bytes for "MAC", one NUL for each of the four empty layers
    // and 3 for "IP", so with 8-byte references the titles begin at 48 + 11 = 59.
    const std::size_t titlesAt = shortNames + std::strlen("MAC") + 1 + 4 + std::strlen("IP") + 1;
    EXPECT_EQ(layerTitle(loadedFiles(), 0), reinterpret_cast<const char*>(loadedFiles().descriptionBuffer) + titlesAt + 6 * reference);
    // Likewise the table follows six title references and 21 + 4 + 18 bytes of titles, at 59 + 48
    // + 43 = 150 with 8-byte references.
    const std::size_t tableAt = titlesAt + 6 * reference + std::strlen("Media Access Control") + 1 + 4 +
                                std::strlen("Internet Protocol") + 1;
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(loadedFiles().templateTable), loadedFiles().descriptionBuffer + tableAt);
    std::size_t dataAt = tableAt + kTemplateCount * sizeof(TemplateEntry);
    // Adding the remainder rounds an odd position up by one, for example 151 to 152, and leaves an
    // even one alone.
    dataAt += dataAt % 2;
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(entry(0).records), loadedFiles().descriptionBuffer + dataAt);
    // Template 0's two records take 26 bytes each, and template 1's data starts right after them.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(entry(1).records), loadedFiles().descriptionBuffer + dataAt + 2 * 26);

    EXPECT_EQ(entry(0).recordCount, 2);
    // Template 3 is never named in the fixture source, so it loads with no records.
    EXPECT_EQ(entry(3).recordCount, 0);
    EXPECT_EQ(entry(4).recordCount, 255);
    EXPECT_EQ(entry(432).recordCount, 1);
    FieldRecord destination;
    // Copied out because the record may sit at an odd address in the store.
    std::memcpy(&destination, &entry(0).records[1], sizeof destination);
    EXPECT_STREQ(destination.fieldName, "Destination");
    EXPECT_EQ(destination.layerIndex, 0);
    EXPECT_EQ(destination.visibility, 0x07);
    EXPECT_EQ(destination.byteLength, 6);
    EXPECT_EQ(destination.displayType, kDisplayHex);
    // bits=1:3, mask=0x7F and repeat=2 on the fixture line land here as 0x13, 0x7F and 2.
    EXPECT_EQ(destination.bitRange, 0x13);
    EXPECT_EQ(destination.valueMask, 0x7F);
    EXPECT_EQ(destination.repeatCount, 2);
    FieldRecord last;
    std::memcpy(&last, entry(432).records, sizeof last);
    // The fixture's "4+data -2" line loads as offset -2 with visibility 0x14.
    EXPECT_EQ(int{last.frameOffset}, -2);
    EXPECT_EQ(last.visibility, 0x14);
}

TEST_F(ProtocolFileTest, MissingFileShowsItsBoxAndLeavesNothingLoaded) {
    load(std::nullopt);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, kMissingText);
    EXPECT_EQ(boxes.boxes()[0].caption, kMissingCaption);
    EXPECT_EQ(boxes.boxes()[0].style, MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
    EXPECT_EQ(loadedFiles().descriptionsLoaded, 0);
    // Calling the loader directly after the failed initialisation reports the file as missing as
    // well, and no layer names are left behind.
    EXPECT_EQ(loadProtocolFile(loadedFiles(), "PROTOCOL.PTC").status, LoadStatus::missing);
    EXPECT_EQ(layerShortName(loadedFiles(), 0), nullptr);
}

TEST_F(ProtocolFileTest, OddLengthsKeepTheirLastByteAndBlockTwoOfAnyLengthIsSkipped) {
    // Block two is ignored at every length tried, 0, odd 1 or 7, and 300, while block one's odd
    // seven bytes still yield both names.
    for (std::size_t blockTwo : {0u, 1u, 7u, 300u}) {
        Bytes file = fixtureProtocolFile();
        replaceStringBlock(file, 0, 2, {'a', 'b', 0, 'x', 'y', 'z', 0});   // 7 bytes
        replaceStringBlock(file, 1, 3, Bytes(blockTwo, 0xEE));
        Bytes zero = templateData(file, 0);
        // Two 26-byte records plus this byte make template 0 odd, at 53 bytes.
        zero.push_back(0xAB);                                              // 53 bytes
        replaceTemplate(file, 0, 2, zero);
        load(file);
        ASSERT_EQ(loadedFiles().descriptionsLoaded, 1) << blockTwo;
        EXPECT_STREQ(layerShortName(loadedFiles(), 0), "ab");
        EXPECT_STREQ(layerShortName(loadedFiles(), 1), "xyz");
        EXPECT_STREQ(layerTitle(loadedFiles(), 5), "Internet Protocol");
        const auto* records = reinterpret_cast<const uint8_t*>(entry(0).records);
        EXPECT_STREQ(reinterpret_cast<const char*>(records + 26), "Destination");
        EXPECT_EQ(records[52], 0xAB);
        // Template 1 starts at byte 53 with no pad, so only the start of the template data is
        // rounded to an even position.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(entry(1).records), records + 53);
    }
}

TEST_F(ProtocolFileTest, ABlockLongerThanItsStringsPlacesTheNextItemAfterTheLastString) {
    Bytes file = fixtureProtocolFile();
    replaceStringBlock(file, 0, 1, {'M', 'A', 'C', 0, 'j', 'u', 'n', 'k', 0});
    load(file);
    ASSERT_EQ(loadedFiles().descriptionsLoaded, 1);
    EXPECT_EQ(layerShortName(loadedFiles(), 1), nullptr);
    // Only one short-name reference is kept and only "MAC" with its NUL is stored, so titles come
    // after 1 + 6 references and 4 bytes; "junk" takes no room.
    EXPECT_EQ(layerTitle(loadedFiles(), 0), reinterpret_cast<const char*>(loadedFiles().descriptionBuffer) + 7 * sizeof(const char*) + 4);
}

// Each case spoils one thing; the file is then refused without a message.
TEST_F(ProtocolFileTest, RefusesSpoiledFilesSilently) {
    const Bytes good = fixtureProtocolFile();
    // Offsets of the string blocks, the template count word and each template's start in the sound
    // file, used by the cases to aim their damage.
    const ProtocolLayout at = protocolLayout(good);
    const struct {
        const char* what;
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"header format 2", [](Bytes& f) { setWord(f, 83, 2); }},
        {"header version 0x0402", [](Bytes& f) { setWord(f, 85, 0x0402); }},
        {"header signature 0x49B2", [](Bytes& f) { setWord(f, 87, 0x49B2); }},
        {"432 templates", [&](Bytes& f) {
             setWord(f, at.templateCount, 432);
             // The file ends where template 432 began, so the count and the contents agree, yet
             // the load is refused; the next case keeps the count at 433 and drops only that
             // template.
             f.resize(at.templateAt[432]);
         }},
        {"433 announced, 432 present", [&](Bytes& f) { f.resize(at.templateAt[432]); }},
        {"templates 1 and 2 swapped", [&](Bytes& f) {
             Bytes one(f.begin() + static_cast<std::ptrdiff_t>(at.templateAt[1]), f.begin() + static_cast<std::ptrdiff_t>(at.templateAt[2]));
             f.erase(f.begin() + static_cast<std::ptrdiff_t>(at.templateAt[1]), f.begin() + static_cast<std::ptrdiff_t>(at.templateAt[2]));
             // Template 1's bytes go back in just before template 3, giving the order 0, 2, 1, 3
             // with every byte still present.
             f.insert(f.begin() + static_cast<std::ptrdiff_t>(at.templateAt[3] - one.size()), one.begin(), one.end());
         }},
        {"wrong tag on the last template", [&](Bytes& f) { setWord(f, at.templateAt[432], 432); }},
        {"template shorter than its records", [&](Bytes& f) { f[at.templateAt[5] + 2] = 4; }},
        {"fewer short names than announced", [&](Bytes& f) { setWord(f, at.block[0], 7); }},
        {"titles without a final NUL", [](Bytes& f) { replaceStringBlock(f, 2, 1, {'a', 'b'}); }},
        {"short-name references beyond the store", [](Bytes& f) { replaceStringBlock(f, 0, 0xFFFF, Bytes(0xFFFF, 0)); }},
        {"templates beyond the store", [](Bytes& f) {
             // Two templates of 0xFFFF bytes each together outrun the store.
             replaceTemplate(f, 10, 0, Bytes(0xFFFF, 0));
             replaceTemplate(f, 11, 0, Bytes(0xFFFF, 0));
         }},
        {"template table beyond the store", [](Bytes& f) {
             // Names of 0xFFFF bytes and titles of 0x8000 bytes, each ending in its NUL, are valid
             // strings that push the template table past the store's end.
             Bytes names(0xFFFF, 'n'), titles(0x8000, 't');
             names.back() = titles.back() = 0;
             replaceStringBlock(f, 0, 1, names);
             replaceStringBlock(f, 2, 1, titles);
         }},
    };
    for (const auto& c : cases) {
        Bytes file = good;
        c.spoil(file);
        load(file);
        // A refused file leaves nothing loaded, so both lookups give nullptr, and unlike a missing
        // file it shows no box.
        EXPECT_EQ(loadedFiles().descriptionsLoaded, 0) << c.what;
        EXPECT_EQ(layerShortName(loadedFiles(), 0), nullptr) << c.what;
        EXPECT_EQ(layerTitle(loadedFiles(), 0), nullptr) << c.what;
        EXPECT_TRUE(boxes.boxes().empty()) << c.what;
    }
    load(good);
    EXPECT_EQ(loadedFiles().descriptionsLoaded, 1);  // a later load over a sound file succeeds again
}

TEST_F(ProtocolFileTest, EveryFileCutShortIsRefused) {
    const Bytes good = fixtureProtocolFile();
    // Every length from 0 to 199 is tried, then every 37th, so the first 200 bytes, where the
    // header words lie, are cut one byte at a time.
    for (std::size_t size = 0; size < good.size(); size += (size < 200 ? 1 : 37)) {
        load(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        ASSERT_EQ(loadedFiles().descriptionsLoaded, 0) << size;
    }
    Bytes longer = good;
    longer.resize(good.size() + 50, 0x5A);  // bytes after template 432 are not read
    load(longer);
    EXPECT_EQ(loadedFiles().descriptionsLoaded, 1);
}

// Random bytes written over a sound file: whatever loads stays inside the store.
TEST_F(ProtocolFileTest, CorruptFilesNeverReachOutsideTheStore) {
    const Bytes good = fixtureProtocolFile();
    // A fixed seed makes every round, and so any failure, repeat from run to run.
    std::mt19937 random(20240501);
    for (int round = 0; round < 300; ++round) {
        Bytes file = good;
        // Between 1 and 8 bytes are overwritten per round.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i) {
            // Mostly the header words, the counts and lengths where damage matters.
            const std::size_t at = random() % 4 == 0 ? random() % 200 : random() % file.size();
            file[at] = static_cast<uint8_t>(random());
        }
        load(file);
        // Damage may leave a file that still loads; only then are the pointers checked.
        if (!loadedFiles().descriptionsLoaded) continue;
        for (unsigned i = 0; i < kTemplateCount; ++i) {
            const auto* records = reinterpret_cast<const uint8_t*>(entry(i).records);
            ASSERT_GE(records, loadedFiles().descriptionBuffer);
            ASSERT_LE(records + entry(i).recordCount * sizeof(FieldRecord), storeEnd());
        }
        // Walks layers until the first one without a short name; each name must start in the store
        // and end, NUL included, before the store's end.
        for (unsigned layer = 0; layerShortName(loadedFiles(), layer); ++layer) {
            const char* name = layerShortName(loadedFiles(), layer);
            ASSERT_GE(reinterpret_cast<const uint8_t*>(name), loadedFiles().descriptionBuffer);
            ASSERT_LT(reinterpret_cast<const uint8_t*>(name) + std::strlen(name), storeEnd());
        }
    }
}

}  // namespace
}  // namespace netsift::testing
