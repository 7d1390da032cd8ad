// Tree search in name tables of both node forms, hardware-address naming and type
// fields, and tables whose links and offsets point where they must not.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "name_table_builder.h"
#include "files/name_lookup.h"

namespace netsift::testing {
namespace {

using Bytes = std::vector<uint8_t>;

std::string nameOrNone(const char* name) { return name ? name : "<none>"; }

class NameLookupTest : public ::testing::Test {
protected:
    DataFiles files;
    AddressNameBuffer addressName = {};
};

std::vector<NameEntry> oneByteEntries() {
    return {{{0x05}, "five"}, {{0x10}, "sixteen"}, {{0x7F}, "top-signed"},
            {{0x80}, "high"}, {{0xFF}, "all-ones"}, {{0x00}, "zero"}};
}

TEST_F(NameLookupTest, NothingIsFoundWithoutATableOrWithABadKey) {
    const Bytes empty = buildNameTable({}, 8);  // rootNode 0
    const Bytes filled = buildNameTable(oneByteEntries(), 8);
    placeTable(files, 3, empty);
    placeTable(files, 4, filled);
    files.nameDirectory[5] = {0, filled.data(), static_cast<uint16_t>(filled.size())};
    files.nameDirectory[6] = {1, nullptr, 20};
    const uint8_t key[8] = {0x05, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        const uint8_t* key;
        unsigned keyLength;
        unsigned table;
    } cases[] = {
        {"slot never filled", key, 1, 7},
        {"root node 0", key, 1, 3},
        {"slot marked absent", key, 1, 5},
        {"present slot without a table", key, 1, 6},
        {"table number beyond the directory", key, 1, kNameTableSlots},
        {"key length 0", key, 0, 4},
        {"key longer than six bytes", key, 7, 4},
        {"no key", nullptr, 1, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookupName(files, c.key, c.keyLength, c.table), nullptr) << c.what;
    EXPECT_STREQ(lookupName(files, key, 1, 4), "five");  // the same key where it is listed
}

// Every node form must find every key it holds and none it does not: format 8 is the
// byte-linked form, and every other format byte (0, 9, 200) means 13-byte nodes.
TEST_F(NameLookupTest, BothNodeFormsFindEveryKeyAndNothingElse) {
    for (uint8_t format : {8, 0, 9, 200}) {
        const Bytes table = buildNameTable(oneByteEntries(), format);
        placeTable(files, 11, table);
        for (const NameEntry& entry : oneByteEntries())
            EXPECT_EQ(nameOrNone(lookupName(files, entry.key.data(), 1, 11)), entry.name)
                << "format " << int(format);
        for (uint8_t absent : {0x01, 0x11, 0x7E, 0x81, 0xFE}) {
            EXPECT_EQ(lookupName(files, &absent, 1, 11), nullptr)
                << "format " << int(format) << " key " << int(absent);
        }
    }
}

TEST_F(NameLookupTest, FormatNineIsReadAsThirteenByteNodes) {
    // The same bytes read as 11-byte nodes would land in the middle of a node.
    Bytes table = buildNameTable(oneByteEntries(), 0);
    table[0] = 9;
    placeTable(files, 12, table);
    const uint8_t key = 0x80;
    EXPECT_STREQ(lookupName(files, &key, 1, 12), "high");
}

TEST_F(NameLookupTest, KeyBytesCompareUnsigned) {
    // Hand-made two-node trees: 0x10 hangs right of a root 0x05 and left of a root 0x80.
    // A signed comparison would take 0x80 for the lower key and search the wrong side.
    auto twoNodes = [](uint8_t rootKey, bool childIsGreater) {
        Bytes table(3 * 11, 0);
        table[0] = 8;
        table[4] = 1;  // root node 1
        table[11] = rootKey;
        table[11 + 6] = 33;  // "root"
        table[11 + (childIsGreater ? 10 : 9)] = 2;
        table[22] = 0x10;
        table[22 + 6] = 38;  // "child"
        for (char c : std::string("root")) table.push_back(static_cast<uint8_t>(c));
        table.push_back(0);
        for (char c : std::string("child")) table.push_back(static_cast<uint8_t>(c));
        table.push_back(0);
        return table;
    };
    const uint8_t key = 0x10;
    const Bytes greaterSide = twoNodes(0x05, true);
    placeTable(files, 13, greaterSide);
    EXPECT_STREQ(lookupName(files, &key, 1, 13), "child");
    const Bytes lessSide = twoNodes(0x80, false);
    placeTable(files, 13, lessSide);
    EXPECT_STREQ(lookupName(files, &key, 1, 13), "child");
}

TEST_F(NameLookupTest, OnlyTheKeyLengthIsCompared) {
    // Bytes after a two-byte key are whatever the writer left there.
    Bytes table = buildNameTable({{{0x08, 0x00}, "IPv4"}}, 8);
    table[11 + 2] = 0xAA;
    placeTable(files, 14, table);
    const uint8_t key[6] = {0x08, 0x00, 0x55, 0x55, 0x55, 0x55};
    EXPECT_STREQ(lookupName(files, key, 2, 14), "IPv4");
}

TEST_F(NameLookupTest, WordLinkedTablesReachBeyondNode255) {
    std::vector<NameEntry> entries;
    for (unsigned i = 0; i < 700; ++i)
        entries.push_back({{uint8_t(i >> 8), uint8_t(i), 0x42}, "vendor" + std::to_string(i)});
    const Bytes table = buildNameTable(entries, 0);
    ASSERT_LE(table.size(), 65535u);
    placeTable(files, 1, table);
    for (const NameEntry& entry : entries)
        ASSERT_EQ(nameOrNone(lookupName(files, entry.key.data(), 3, 1)), entry.name);
    const uint8_t absent[3] = {0x02, 0xBC, 0x42};  // 700
    EXPECT_EQ(lookupName(files, absent, 3, 1), nullptr);
}

TEST_F(NameLookupTest, TypeFieldsAreKeyedInFrameByteOrder) {
    const Bytes table = buildNameTable(
        {{{0x08, 0x00}, "IPv4"}, {{0x00, 0x08}, "swapped"}, {{0x08, 0x06}, "ARP"}}, 8);
    placeTable(files, 2, table);
    const uint8_t ipv4[2] = {0x08, 0x00};
    const uint8_t arp[2] = {0x08, 0x06};
    const uint8_t unknown[2] = {0x06, 0x08};
    EXPECT_STREQ(nameTypeField(files, ipv4), "IPv4");
    EXPECT_STREQ(nameTypeField(files, arp), "ARP");
    EXPECT_EQ(nameTypeField(files, unknown), nullptr);
}

struct AddressCase {
    const char* what;
    Bytes address;
    const char* expected;  // null: no name
    uint8_t marker;        // the marker byte afterwards (it starts at 0)
};

void checkAddresses(const DataFiles& files, const std::vector<AddressCase>& cases) {
    AddressNameBuffer addressName;
    for (const AddressCase& c : cases) {
        uint8_t marker = 0;
        const char* name = nameHardwareAddress(files, addressName, c.address.data(), &marker);
        EXPECT_EQ(nameOrNone(name), nameOrNone(c.expected)) << c.what;
        EXPECT_EQ(marker, c.marker) << c.what;
        if (name) {
            EXPECT_LE(std::strlen(name), 12u) << c.what;
        }
    }
}

std::vector<NameEntry> vendors() {
    return {{{0x00, 0x00, 0x0C}, "Zeta"},      {{0x00, 0x00, 0x0D}, "Zetac"},
            {{0x00, 0x00, 0x0E}, "Zetaco"},    {{0x00, 0x00, 0x0F}, "Zetacorp"},
            {{0x08, 0x00, 0x20}, "Sunrise"},   {{0xAC, 0x00, 0x01}, "Highbit"},
            {{0x09, 0x00, 0x20}, "Groupy"}};
}

TEST_F(NameLookupTest, HardwareAddressesWithoutStations) {
    const Bytes vendorTable = buildNameTable(vendors(), 8);
    placeTable(files, 1, vendorTable);
    checkAddresses(files, {
        {"broadcast", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "BROADCAST", 1},
        {"group address that is almost broadcast", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01},
         "MCAST_000001", 1},
        {"multicast shows its last three bytes", {0x01, 0x00, 0x5E, 0x00, 0x00, 0xFB},
         "MCAST_0000FB", 1},
        {"group address with a listed prefix is still multicast",
         {0x09, 0x00, 0x20, 0xAB, 0xCD, 0xEF}, "MCAST_ABCDEF", 1},
        {"four-character vendor", {0x00, 0x00, 0x0C, 0x12, 0x34, 0x56}, "Zeta_123456", 1},
        {"five-character vendor", {0x00, 0x00, 0x0D, 0x12, 0x34, 0x56}, "Zetac_123456", 1},
        {"six-character vendor", {0x00, 0x00, 0x0E, 0x12, 0x34, 0x56}, "Zetaco123456", 1},
        {"longer vendor cut to six", {0x00, 0x00, 0x0F, 0xAB, 0xCD, 0xEF}, "ZetacoABCDEF", 1},
        {"prefix with its high bit set", {0xAC, 0x00, 0x01, 0x00, 0x00, 0x01}, "Highbi000001", 1},
        {"unlisted prefix", {0x00, 0x00, 0x0B, 0x12, 0x34, 0x56}, nullptr, 1},
    });
}

TEST_F(NameLookupTest, StationsWinOverEveryOtherForm) {
    const Bytes vendorTable = buildNameTable(vendors(), 8);
    const Bytes stationTable = buildNameTable(
        {{{0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2}, "mailhub"},
         {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "everyone"},
         {{0x01, 0x00, 0x5E, 0x00, 0x00, 0xFB}, "mdns-group"}},
        0);
    placeTable(files, 0, stationTable);
    placeTable(files, 1, vendorTable);
    checkAddresses(files, {
        {"listed station", {0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2}, "mailhub", 0},
        {"unlisted station of a listed vendor", {0x08, 0x00, 0x20, 0x07, 0x0D, 0x63},
         "Sunris070D63", 1},
        {"broadcast named by the stations table", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "everyone", 0},
        {"group address named by the stations table", {0x01, 0x00, 0x5E, 0x00, 0x00, 0xFB},
         "mdns-group", 0},
        {"another group address", {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01}, "MCAST_000001", 1},
        {"unlisted prefix", {0x40, 0x00, 0xD8, 0x00, 0x0D, 0x3A}, nullptr, 1},
    });
}

TEST_F(NameLookupTest, MarkerIsOptionalAndTheBufferHoldsTheLastComposedName) {
    EXPECT_STREQ(nameHardwareAddress(files, addressName, Bytes{0x01, 0x80, 0xC2, 0x00, 0x00, 0x0E}.data(), nullptr),
                 "MCAST_00000E");
    EXPECT_STREQ(addressName, "MCAST_00000E");
    EXPECT_STREQ(nameHardwareAddress(files, addressName, Bytes(6, 0xFF).data(), nullptr), "BROADCAST");
    EXPECT_EQ(nameHardwareAddress(files, addressName, nullptr, nullptr), nullptr);
}

// Corrupt tables, each in a block of exactly its own length so that the sanitizer
// reports any read past its end. Every one of them names nothing.
struct CorruptCase {
    const char* what;
    Bytes table;
};

Bytes validByteLinked() {
    // nodes: 0 header, 1 root key 0x40 (less 2, greater 3), 2 key 0x20, 3 key 0x60
    Bytes table(4 * 11, 0);
    table[0] = 8;
    table[4] = 1;
    const uint8_t keys[4] = {0, 0x40, 0x20, 0x60};
    for (unsigned node = 1; node <= 3; ++node) {
        table[node * 11] = keys[node];
        table[node * 11 + 6] = static_cast<uint8_t>(44 + (node - 1) * 2);
    }
    table[11 + 9] = 2;
    table[11 + 10] = 3;
    for (char c : std::string("a\0b\0c", 6)) table.push_back(static_cast<uint8_t>(c));
    return table;
}

std::vector<CorruptCase> corruptTables() {
    std::vector<CorruptCase> cases;
    auto variant = [&](const char* what, auto change) {
        Bytes table = validByteLinked();
        change(table);
        cases.push_back({what, table});
    };
    variant("root beyond the table", [](Bytes& t) { t[4] = 9; });
    variant("root with a high byte", [](Bytes& t) { t[5] = 1; });
    variant("less link beyond the table", [](Bytes& t) { t[11 + 9] = 200; });
    variant("greater link to the last partial node", [](Bytes& t) {
        t[11 + 10] = 4;  // node 4 would start at 44 and end past the table's 50 bytes
    });
    variant("name offset beyond the table", [](Bytes& t) { t[2 * 11 + 6] = 250; });
    variant("name offset with a high byte", [](Bytes& t) { t[2 * 11 + 7] = 0x01; });
    variant("name offset exactly at the end", [](Bytes& t) { t[2 * 11 + 6] = 50; });
    variant("name without its NUL", [](Bytes& t) {
        t[2 * 11 + 6] = 48;  // "c" is the last byte once its NUL is gone
        t.pop_back();
    });
    variant("links in a cycle", [](Bytes& t) {
        t[2 * 11 + 10] = 1;  // 0x30 goes greater from node 2 back to the root
    });
    variant("node linked to itself", [](Bytes& t) { t[3 * 11 + 9] = 3; });
    variant("table cut inside the header", [](Bytes& t) { t.resize(5); });
    variant("table cut inside the root node", [](Bytes& t) { t.resize(16); });

    // Word-linked: a link with a high byte and a far root.
    Bytes word = buildNameTable({{{0x40}, "a"}, {{0x20}, "b"}, {{0x60}, "c"}}, 0);
    Bytes farLink = word;
    farLink[13 + 10] = 0x7F;  // less link of the root: node 0x7F00 + ...
    cases.push_back({"word link far beyond the table", farLink});
    Bytes farRoot = word;
    farRoot[4] = 0xFF;
    farRoot[5] = 0xFF;
    cases.push_back({"word-linked root 65535", farRoot});
    return cases;
}

TEST_F(NameLookupTest, CorruptTablesNameNothingAndReadOnlyInside) {
    // The searched keys take every branch: 0x20 (less), 0x60 (greater), 0x30 (a leaf's
    // greater side), 0x50 (the greater child's less side).
    const uint8_t keys[] = {0x20, 0x60, 0x30, 0x50};
    for (const CorruptCase& c : corruptTables()) {
        auto exact = std::make_unique<uint8_t[]>(c.table.size());
        std::memcpy(exact.get(), c.table.data(), c.table.size());
        files.nameDirectory[20] = {1, exact.get(), static_cast<uint16_t>(c.table.size())};
        for (uint8_t key : keys) {
            const char* name = lookupName(files, &key, 1, 20);
            // A corrupt table may still name what is reachable and sound; anything it
            // returns lies inside the table and ends there.
            if (name) {
                const auto* start = reinterpret_cast<const uint8_t*>(name);
                ASSERT_GE(start, exact.get()) << c.what;
                ASSERT_LT(start, exact.get() + c.table.size()) << c.what;
                EXPECT_NE(std::memchr(start, 0, exact.get() + c.table.size() - start), nullptr)
                    << c.what;
            }
        }
    }
}

TEST_F(NameLookupTest, CorruptPartsAreNeverReturned) {
    // Which lookup meets which fault, and what it yields.
    struct Expect {
        const char* what;
        uint8_t key;
        const char* expected;
    };
    const std::vector<CorruptCase> cases = corruptTables();
    auto tableFor = [&](const char* what) {
        for (const CorruptCase& c : cases)
            if (std::string(c.what) == what) return c.table;
        ADD_FAILURE() << what;
        return Bytes{};
    };
    const Expect expectations[] = {
        {"root beyond the table", 0x40, nullptr},
        {"root with a high byte", 0x40, nullptr},
        {"less link beyond the table", 0x20, nullptr},
        {"less link beyond the table", 0x60, "c"},
        {"greater link to the last partial node", 0x60, nullptr},
        {"name offset beyond the table", 0x20, nullptr},
        {"name offset with a high byte", 0x20, nullptr},
        {"name offset exactly at the end", 0x20, nullptr},
        {"name without its NUL", 0x20, nullptr},
        {"name without its NUL", 0x40, "a"},
        {"links in a cycle", 0x30, nullptr},
        {"node linked to itself", 0x50, nullptr},
        {"table cut inside the header", 0x40, nullptr},
        {"table cut inside the root node", 0x40, nullptr},
        {"word link far beyond the table", 0x20, nullptr},
        {"word link far beyond the table", 0x60, "c"},
        {"word-linked root 65535", 0x40, nullptr},
    };
    for (const Expect& e : expectations) {
        const Bytes table = tableFor(e.what);
        auto exact = std::make_unique<uint8_t[]>(table.size());
        std::memcpy(exact.get(), table.data(), table.size());
        files.nameDirectory[20] = {1, exact.get(), static_cast<uint16_t>(table.size())};
        EXPECT_EQ(nameOrNone(lookupName(files, &e.key, 1, 20)), nameOrNone(e.expected))
            << e.what << " key " << int(e.key);
    }
}

}  // namespace
}  // namespace netsift::testing
