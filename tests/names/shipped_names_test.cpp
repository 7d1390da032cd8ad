// The shipped SYSTEM.BIN against its sources under data/names: every table loads within
// the limits, every key of every source is found with its name, keys the sources do not
// list are not, and the sample program's frames are named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "name_source.h"
#include "files/name_file.h"
#include "api/process_state.h"
#include "files/name_lookup.h"
#include "netsift/netsift.h"
#include "support/decode_harness.h"

namespace netsift::testing {
namespace {

using Key = std::array<uint8_t, 6>;

std::vector<data::NameTableSource> shippedSources() {
    std::vector<std::filesystem::path> paths;
    for (const auto& item : std::filesystem::directory_iterator(NETSIFT_NAMES_SOURCE_DIR))
        if (item.path().extension() == ".txt") paths.push_back(item.path());
    std::sort(paths.begin(), paths.end());
    std::vector<data::SourceFile> files;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        files.push_back({path.string(), {std::istreambuf_iterator<char>(in), {}}});
    }
    data::Diagnostics errors;
    auto tables = data::parseNameSources(files, errors);
    for (const auto& error : errors) ADD_FAILURE() << data::describe(error);
    return tables;
}

std::string nameOrNone(const char* name) { return name ? name : "<none>"; }

// The number lookups take a source table by: an extension table's own one, so that each
// table is searched alone.
unsigned lookupNumber(const data::NameTableSource& table) {
    return table.extension ? kFirstExtensionTable + table.number : table.number;
}

// The keys a lookup in the table's number can find: a directory table's own and those of
// the extension tables that continue it.
std::set<std::array<uint8_t, 6>> findableKeys(const std::vector<data::NameTableSource>& tables,
                                               const data::NameTableSource& table) {
    std::set<std::array<uint8_t, 6>> keys;
    for (const auto& other : tables) {
        const bool same = &other == &table;
        const bool continues = !table.extension && other.extension && other.continues == table.number;
        if (same || continues)
            for (const auto& entry : other.entries) keys.insert(entry.key);
    }
    return keys;
}

const DataFiles& shipped() { return processState().data; }
AddressNameBuffer composedName;

// Loads the shipped files once from the folder the build writes them to (the test's
// working directory).
class ShippedNamesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        MessageBoxCapture quiet;
        ASSERT_EQ(globalVarsInit(), 1);
        sources = new std::vector<data::NameTableSource>(shippedSources());
    }
    static void TearDownTestSuite() {
        globalVarsDestroy();
        delete sources;
        sources = nullptr;
    }
    static std::vector<data::NameTableSource>* sources;
};
std::vector<data::NameTableSource>* ShippedNamesTest::sources = nullptr;

TEST_F(ShippedNamesTest, EveryTableLoadsWithinTheLimits) {
    ASSERT_FALSE(sources->empty());
    unsigned total = 0, extensionTotal = 0;
    std::ostringstream sizes;
    for (const auto& table : *sources) {
        const NameTableSlot& slot = table.extension ? processState().data.nameExtensions.tables[table.number]
                                                    : processState().data.nameDirectory[table.number];
        ASSERT_EQ(slot.present, 1) << table.name;
        (table.extension ? extensionTotal : total) += slot.byteLength;
        // Byte links are used wherever a table has few enough entries for them.
        const bool byteLinked = slot.table[0] == 8;
        EXPECT_EQ(byteLinked, table.entries.size() <= 255) << table.name;
        sizes << (table.extension ? "extension table " : "table ") << table.number << " " << table.name << ": "
              << table.entries.size()
              << " entries, " << slot.byteLength << " bytes\n";
    }
    EXPECT_LE(total, kNameBufferSize);
    EXPECT_LE(extensionTotal, names::kStoreBytes);
    sizes << "total " << total << " of " << kNameBufferSize << " bytes; extension tables " << extensionTotal << " of "
          << names::kStoreBytes << " bytes\n";
    std::cout << sizes.str();
}

TEST_F(ShippedNamesTest, EveryKeyOfEverySourceIsFoundWithItsName) {
    for (const auto& table : *sources)
        for (const auto& entry : table.entries)
            EXPECT_EQ(nameOrNone(lookupName(shipped(), entry.key.data(), table.keyLength, lookupNumber(table))),
                      entry.name)
                << table.file << ":" << entry.line;
}

// A table's continuations answer for it: every key of theirs is found, with its name,
// through the continued table's number (so no table before it in the chain shadows it).
TEST_F(ShippedNamesTest, ContinuationsAnswerForTheTableTheyContinue) {
    unsigned continued = 0;
    for (const auto& table : *sources) {
        if (!table.extension || table.continues == names::kContinuesNone) continue;
        for (const auto& entry : table.entries) {
            ++continued;
            EXPECT_EQ(nameOrNone(lookupName(shipped(), entry.key.data(), table.keyLength, table.continues)), entry.name)
                << table.file << ":" << entry.line;
        }
    }
    EXPECT_GT(continued, 20000u);  // the vendor registry beyond table 1
}

// The neighbours of every listed key (one above, one below in the last byte), where the
// source does not list them, and the ends of the key range.
TEST_F(ShippedNamesTest, KeysTheSourcesDoNotListAreNotFound) {
    for (const auto& table : *sources) {
        const std::set<Key> listed = findableKeys(*sources, table);
        std::set<Key> absent;
        const unsigned last = table.keyLength - 1;
        for (Key key : listed) {
            for (int step : {-1, 1}) {
                Key neighbour = key;
                neighbour[last] = static_cast<uint8_t>(neighbour[last] + step);
                if (!listed.count(neighbour)) absent.insert(neighbour);
            }
        }
        Key lowest{}, highest{};
        std::fill_n(highest.begin(), table.keyLength, 0xFF);
        for (const Key& end : {lowest, highest})
            if (!listed.count(end)) absent.insert(end);
        ASSERT_FALSE(absent.empty()) << table.name;
        for (const Key& key : absent)
            EXPECT_EQ(lookupName(shipped(), key.data(), table.keyLength, lookupNumber(table)), nullptr)
                << table.name << " key " << int(key[0]) << "," << int(key[1]) << ","
                << int(key[2]);
    }
}

TEST_F(ShippedNamesTest, SampleFramesAreNamed) {
    struct AddressCase {
        Key address;
        const char* name;
    } addresses[] = {
        {{0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2}, "mailhost"},
        {{0x08, 0x00, 0x20, 0x07, 0x0D, 0x63}, "orion"},
        {{0x00, 0x01, 0x01, 0x01, 0x01, 0x01}, "router91"},
        {{0x40, 0x00, 0xD8, 0x00, 0x0D, 0x3A}, "netmgr"},
        {{0x08, 0x00, 0x20, 0x12, 0x34, 0x56}, "Oracle123456"},  // same vendor, no station
        {{0x00, 0x00, 0x0C, 0x0A, 0x0B, 0x0C}, "Cisco_0A0B0C"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "BROADCAST"},
        {{0x01, 0x00, 0x5E, 0x00, 0x00, 0xFB}, "MCAST_0000FB"},
    };
    for (const AddressCase& c : addresses)
        EXPECT_EQ(nameOrNone(nameHardwareAddress(shipped(), composedName, c.address.data(), nullptr)), c.name);

    const uint8_t ipv4[2] = {0x08, 0x00};
    EXPECT_STREQ(nameTypeField(shipped(), ipv4), "IPv4");
    struct KeyCase {
        std::vector<uint8_t> key;
        unsigned table;
        const char* name;
    } keys[] = {
        {{0x06}, 3, "TCP"},          {{0x11}, 3, "UDP"},
        {{0x00, 0x19}, 4, "smtp"},   {{0x0B, 0x75}, 4, nullptr},  // the sender's port 2933
        {{0x00, 0xA1}, 5, "snmp"},   {{0x08}, 6, "Echo Request"},
        {{0x03, 0x03}, 45, "port unreachable"},
    };
    for (const KeyCase& c : keys)
        EXPECT_EQ(nameOrNone(lookupName(shipped(), c.key.data(), static_cast<unsigned>(c.key.size()), c.table)),
                  nameOrNone(c.name))
            << "table " << c.table;
}

}  // namespace
}  // namespace netsift::testing
