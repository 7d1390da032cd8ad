// The name extension section behind SYSTEM.BIN's tables: loaded into a store of its own,
// continuing directory tables and naming what graph records ask of it; ignored whole when
// it is not sound. Then files no loader should trust: folders, FIFOs and oversized files
// under a data file's name, and name trees broken by flipped bits, which a session
// refuses while the fixed exports load them as they always did.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "files/data_file_open.h"
#include "files/name_file.h"
#include "files/name_lookup.h"
#include "files/protocol_file.h"
#include "netsift/netsift.h"
#include "platform/message_box.h"
#include "support/decode_harness.h"
#include "support/process_access.h"
#include "tools/data_fixture.h"

namespace netsift::testing {
namespace {

const std::vector<data::SourceFile> kDirectorySources = {
    {"ethertypes.txt", "table 2 ethertypes\n0800 IPv4\n0806 ARP\n"},
    {"stations.txt", "table 0 stations\n08:00:20:09:4e:d2 gateway\n"},
};

// Two tables continue ethertypes (searched in number order, each only for keys the ones
// before lack); one stands alone, for graph records.
std::vector<data::SourceFile> extendedSources() {
    auto sources = kDirectorySources;
    sources.push_back({"x4.txt", "extension-table 4 more-ethertypes continues=ethertypes\n"
                                 "0800 shadowed\n88CC shadowed\n22F0 AVTP\n"});
    sources.push_back({"x1.txt", "extension-table 1 rare-ethertypes continues=ethertypes\n88CC LLDP\n88E5 MACsec\n"});
    sources.push_back({"x9.txt", "extension-table 9 colours keylength=1\n01 red\n02 green\n"});
    return sources;
}

// A DataFiles with every store, for calling the loader directly.
struct Stores {
    std::unique_ptr<uint8_t[]> names{new uint8_t[kNameBufferSize]};
    std::unique_ptr<uint8_t[]> extensions{new uint8_t[names::kStoreBytes]};
    DataFiles data;
    Stores() {
        data.nameBuffer = names.get();
        data.nameExtensionBuffer = extensions.get();
    }
};

const char* nameOf(const DataFiles& data, std::initializer_list<uint8_t> key, unsigned table) {
    const std::vector<uint8_t> bytes(key);
    return lookupName(data, bytes.data(), static_cast<unsigned>(bytes.size()), table);
}

std::string text(const char* name) { return name ? name : "(none)"; }

// The section's bytes: mark, version, count, then each table record as given.
struct RawExtension {
    uint16_t number;
    uint16_t continues;
    Bytes plain;
};
Bytes sectionWith(const std::vector<RawExtension>& tables, uint16_t version = names::kSectionVersion) {
    Bytes section(std::begin(names::kSectionMark), std::end(names::kSectionMark));
    auto word = [&](uint16_t value) {
        section.push_back(static_cast<uint8_t>(value));
        section.push_back(static_cast<uint8_t>(value >> 8));
    };
    word(version);
    word(static_cast<uint16_t>(tables.size()));
    for (const auto& table : tables) {
        word(table.number);
        word(table.continues);
        word(static_cast<uint16_t>(table.plain.size()));
        section.insert(section.end(), table.plain.begin(), table.plain.end());
    }
    return section;
}

Bytes colours() {
    data::NameTableSource table;
    table.number = 9;
    table.keyLength = 1;
    table.entries.push_back({{0x01}, "red", 0});
    return data::encodeNameTable(table);
}

TEST(NameExtensions, LoadIntoTheirOwnStoreBehindTheUnchangedDirectory) {
    const Bytes plain = compileFixture({}, kDirectorySources).nameFile;
    const Bytes extended = compileFixture({}, extendedSources()).nameFile;
    // The directory's tables keep their bytes; the section only follows them.
    ASSERT_GT(extended.size(), plain.size());
    EXPECT_EQ(Bytes(extended.begin(), extended.begin() + static_cast<std::ptrdiff_t>(plain.size())), plain);

    TemporaryWorkDir dir;
    dir.write("SYSTEM.BIN", extended);
    Stores stores;
    const LoadOutcome outcome = loadNameFile(stores.data, "SYSTEM.BIN");
    EXPECT_EQ(outcome.status, LoadStatus::loaded) << outcome.reason;
    const DataFiles& data = stores.data;
    ASSERT_TRUE(data.nameExtensions.loaded);
    for (unsigned number = 0; number < names::kExtensionTables; ++number) {
        const NameTableSlot& slot = data.nameExtensions.tables[number];
        EXPECT_EQ(slot.present, number == 1 || number == 4 || number == 9) << number;
        if (!slot.present) continue;
        EXPECT_GE(slot.table, stores.extensions.get()) << number;
        EXPECT_LE(slot.table + slot.byteLength, stores.extensions.get() + names::kStoreBytes) << number;
    }
    const struct {
        std::initializer_list<uint8_t> key;
        unsigned table;
        const char* name;
    } cases[] = {
        {{0x08, 0x00}, 2, "IPv4"},    // the directory's table first
        {{0x88, 0xCC}, 2, "LLDP"},    // then its continuations, the lower number first
        {{0x22, 0xF0}, 2, "AVTP"},
        {{0x88, 0xE5}, 2, "MACsec"},
        {{0xFF, 0xFF}, 2, nullptr},
        {{0x01}, kFirstExtensionTable + 9, "red"},  // a table that continues none
        {{0x03}, kFirstExtensionTable + 9, nullptr},
        {{0x01}, 9, nullptr},                       // not the directory's table 9
        {{0x88, 0xCC}, kFirstExtensionTable + 4, "shadowed"},
        {{0x01}, kFirstExtensionTable + 5, nullptr},
        {{0x01}, kFirstExtensionTable + 256, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(text(nameOf(data, c.key, c.table)), text(c.name)) << c.table;
    const uint8_t lldp[2] = {0x88, 0xCC};
    EXPECT_STREQ(nameTypeField(data, lldp), "LLDP");

    FieldRecord record{};
    record.visibility = kVisibilityExtensionNames | 1;
    record.nameTableNo = 9;
    EXPECT_EQ(recordNameTable(data, record), kFirstExtensionTable + 9);
    record.visibility = 1;
    EXPECT_EQ(recordNameTable(data, record), 9u);
}

TEST(NameExtensions, WithoutTheSectionARecordsTableByteMeansWhatItAlwaysMeant) {
    TemporaryWorkDir dir;
    dir.write("SYSTEM.BIN", compileFixture({}, kDirectorySources).nameFile);
    Stores stores;
    EXPECT_EQ(loadNameFile(stores.data, "SYSTEM.BIN").status, LoadStatus::loaded);
    EXPECT_FALSE(stores.data.nameExtensions.loaded);
    FieldRecord record{};
    record.visibility = kVisibilityExtensionNames | 1;
    record.nameTableNo = 2;
    EXPECT_EQ(recordNameTable(stores.data, record), 2u);
    EXPECT_EQ(text(nameOf(stores.data, {0x08, 0x06}, 2)), "ARP");
    EXPECT_EQ(nameOf(stores.data, {0x01}, kFirstExtensionTable + 9), nullptr);

    // Nor does a section count without a store to load it into.
    dir.write("SYSTEM.BIN", compileFixture({}, extendedSources()).nameFile);
    stores.data.nameExtensionBuffer = nullptr;
    EXPECT_EQ(loadNameFile(stores.data, "SYSTEM.BIN").status, LoadStatus::loaded);
    EXPECT_FALSE(stores.data.nameExtensions.loaded);
    EXPECT_EQ(text(nameOf(stores.data, {0x88, 0xCC}, 2)), "(none)");
}

TEST(NameExtensions, AnUnsoundSectionIsIgnoredWholeAndTheDirectoryStays) {
    const Bytes directory = compileFixture({}, kDirectorySources).nameFile;
    Bytes big(65535, 0);
    std::vector<RawExtension> beyondStore;  // 11 tables of 65535 bytes: past the 700000-byte store
    for (uint16_t n = 0; n < 11; ++n) beyondStore.push_back({n, names::kContinuesNone, big});
    Bytes good = sectionWith({{9, names::kContinuesNone, colours()}});
    const struct {
        const char* what;
        Bytes section;
    } cases[] = {
        {"version 2", sectionWith({{9, names::kContinuesNone, colours()}}, 2)},
        {"another mark", [&] { Bytes b = good; b[7] = '2'; return b; }()},
        {"number 256", sectionWith({{256, names::kContinuesNone, colours()}})},
        {"a number twice", sectionWith({{9, names::kContinuesNone, colours()}, {9, names::kContinuesNone, colours()}})},
        {"continuing table 142", sectionWith({{9, 142, colours()}})},
        {"an empty table", sectionWith({{9, names::kContinuesNone, {}}})},
        {"more tables than numbers", [&] { Bytes b = good; b[10] = 0x01; b[11] = 0x01; return b; }()},
        {"tables beyond the store", sectionWith(beyondStore)},
        {"a header cut short", Bytes(good.begin(), good.begin() + 11)},
        {"a table cut short", Bytes(good.begin(), good.end() - 3)},
    };
    TemporaryWorkDir dir;
    for (const auto& c : cases) {
        Bytes file = directory;
        file.insert(file.end(), c.section.begin(), c.section.end());
        dir.write("SYSTEM.BIN", file);
        Stores stores;
        const LoadOutcome outcome = loadNameFile(stores.data, "SYSTEM.BIN");
        EXPECT_EQ(outcome.status, LoadStatus::corrupt) << c.what;
        EXPECT_STREQ(outcome.reason, "its name extension section is cut short or not sound") << c.what;
        EXPECT_FALSE(stores.data.nameExtensions.loaded) << c.what;
        EXPECT_EQ(stores.data.nameExtensions.tables[9].present, 0) << c.what;
        EXPECT_EQ(text(nameOf(stores.data, {0x08, 0x00}, 2)), "IPv4") << c.what;
    }
    // The same section, whole and sound, loads.
    Bytes file = directory;
    file.insert(file.end(), good.begin(), good.end());
    dir.write("SYSTEM.BIN", file);
    Stores stores;
    EXPECT_EQ(loadNameFile(stores.data, "SYSTEM.BIN").status, LoadStatus::loaded);
    EXPECT_EQ(text(nameOf(stores.data, {0x01}, kFirstExtensionTable + 9)), "red");
}

// Folders, FIFOs and oversized files under either data file's name are refused at once,
// naming what they are; nothing waits for a writer that never comes.
TEST(DataFileOpening, RefusesWhatIsNotARegularFileOfABoundedSize) {
    TemporaryWorkDir dir;
    const struct {
        const char* what;
        void (*make)(const char* name);
        LoadStatus status;
        const char* reason;
    } cases[] = {
        {"folder", [](const char* name) { ASSERT_EQ(::mkdir(name, 0700), 0); }, LoadStatus::missing,
         "it is a folder, not a file"},
        {"FIFO", [](const char* name) { ASSERT_EQ(::mkfifo(name, 0600), 0); }, LoadStatus::missing,
         "it is not a regular file (a FIFO, device or socket)"},
        {"oversized file",
         [](const char* name) {
             std::FILE* file = std::fopen(name, "wb");
             ASSERT_NE(file, nullptr);
             std::fseek(file, static_cast<long>(kMaxDataFileBytes), SEEK_SET);  // one byte more than allowed
             std::fputc(0, file);
             std::fclose(file);
         },
         LoadStatus::corrupt, "it is larger than the 4194304 bytes a data file may have"},
    };
    for (const auto& c : cases) {
        for (const char* name : {"PROTOCOL.PTC", "SYSTEM.BIN"}) {
            std::filesystem::remove_all(dir.path() / name);
            c.make(name);
            Stores stores;
            std::unique_ptr<uint8_t[]> descriptions{new uint8_t[kDescriptionBufferSize]};
            stores.data.descriptionBuffer = descriptions.get();
            const LoadOutcome outcome = std::string(name) == "SYSTEM.BIN" ? loadNameFile(stores.data, name)
                                                                          : loadProtocolFile(stores.data, name);
            EXPECT_EQ(outcome.status, c.status) << c.what << " " << name;
            EXPECT_STREQ(outcome.reason, c.reason) << c.what << " " << name;
            EXPECT_EQ(outcome.systemError, 0) << c.what << " " << name;

            // A session names the file and what it is.
            char errbuf[NETSIFT_ERRBUF_SIZE];
            if (std::string(name) == "SYSTEM.BIN") dir.write("PROTOCOL.PTC", compileFixture({}).protocolFile);
            EXPECT_EQ(netsift_open(dir.path().string().c_str(), errbuf), nullptr) << c.what << " " << name;
            EXPECT_EQ(std::string(errbuf), (dir.path() / name).string() + ": " + c.reason) << c.what << " " << name;
            std::filesystem::remove_all(dir.path() / name);
        }
    }
}

// The fixed exports meet such a file as one that cannot be used: the box of a missing
// file for a folder or FIFO, and no tables, without waiting.
TEST(DataFileOpening, TheFixedExportsLoadWithoutTheFileAndGoOn) {
    TemporaryWorkDir dir;
    MessageBoxCapture boxes;
    dir.write("PROTOCOL.PTC", compileFixture({}).protocolFile);
    ASSERT_EQ(::mkfifo("SYSTEM.BIN", 0600), 0);
    ASSERT_EQ(globalVarsInit(), 1);
    EXPECT_EQ(loadedFiles().descriptionsLoaded, 1);
    for (const auto& slot : loadedFiles().nameDirectory) EXPECT_EQ(slot.present, 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "NETSIFT.DLL:  error loading file SYSTEM.BIN");
    globalVarsDestroy();
}

// A table of 300 entries (two-byte links) beside a small one: enough tree for flipped
// bits to land in links, keys and name offsets.
std::vector<data::SourceFile> treeSources() {
    std::string ports = "table 20 ports keylength=2\n";
    for (int i = 0; i < 300; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%04X p%d\n", i * 7, i);
        ports += line;
    }
    auto sources = kDirectorySources;
    sources.push_back({"ports.txt", ports});
    return sources;
}

TEST(BrokenNameTrees, ASessionRefusesWhatTheDumpFindsBrokenWhileTheFixedExportsLoadIt) {
    const data::DataImages images = compileFixture({}, treeSources());
    TemporaryWorkDir dir;
    dir.write("PROTOCOL.PTC", images.protocolFile);
    std::mt19937 random(25);
    int refused = 0, broken = 0;
    for (int round = 0; round < 100; ++round) {
        Bytes file = images.nameFile;
        const std::size_t at = 92 + random() % (file.size() - 92);
        file[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        dir.write("SYSTEM.BIN", file);

        std::vector<data::NameTableSource> tables;
        std::string dumpError;
        const bool dumped = data::decodeNameFile(file, tables, dumpError);
        char errbuf[NETSIFT_ERRBUF_SIZE];
        netsift_session* session = netsift_open(dir.path().string().c_str(), errbuf);
        netsift_close(session);
        // A record header's flip may cut the file short, which the loader says in its
        // own words; a flip inside a tree is said as the dump says it.
        EXPECT_EQ(session != nullptr, dumped) << "byte " << at << ": " << dumpError << " / " << errbuf;
        if (!dumped && dumpError.starts_with("table ")) {
            ++broken;
            EXPECT_EQ(std::string(errbuf), (dir.path() / "SYSTEM.BIN").string() + ": " + dumpError) << at;
        }
        refused += session == nullptr;
    }
    // The flips must have hit trees often enough for the comparison to mean something.
    EXPECT_GT(broken, 10);
    EXPECT_GE(refused, broken);

    // One broken link: the fixed exports still load the table (and find what its intact
    // part holds), where a session refuses it with the table, node and fault.
    data::NameTableSource ethertypes;
    ethertypes.number = 2;
    ethertypes.keyLength = 2;
    for (auto [high, low, name] : {std::tuple{0x08, 0x00, "IPv4"}, {0x08, 0x06, "ARP"}, {0x86, 0xDD, "IPv6"}})
        ethertypes.entries.push_back({{static_cast<uint8_t>(high), static_cast<uint8_t>(low)}, name, 0});
    Bytes table = data::encodeNameTable(ethertypes);
    table[2 * 11 + 10] = 9;  // the root (node 2) links its greater side to node 9 of 4
    dir.write("SYSTEM.BIN", nameFileWith(1, {{2, table}}));
    char errbuf[NETSIFT_ERRBUF_SIZE];
    EXPECT_EQ(netsift_open(dir.path().string().c_str(), errbuf), nullptr);
    EXPECT_EQ(std::string(errbuf), (dir.path() / "SYSTEM.BIN").string() + ": table 2: node 9 lies outside the table");
    ASSERT_EQ(globalVarsInit(), 1);
    EXPECT_EQ(loadedFiles().nameDirectory[2].present, 1);
    const uint8_t arp[2] = {0x08, 0x06};
    EXPECT_STREQ(nameTypeField(loadedFiles(), arp), "ARP");
    globalVarsDestroy();
}

}  // namespace
}  // namespace netsift::testing
