// Value names from name tables, chosen by the record's nameTableNo: small tables built
// here in the loaded layout and placed in the directory by hand.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "format_fixture.h"
#include "files/name_file.h"

namespace netsift::testing {
namespace {

using Entry = std::pair<std::vector<uint8_t>, std::string>;

// A table of 11-byte byte-linked nodes: entries in ascending key order, each node's
// greater link naming the next, and the names behind the nodes.
std::vector<uint8_t> buildTable(const std::vector<Entry>& entries) {
    constexpr std::size_t kNode = 11;
    std::vector<uint8_t> table((entries.size() + 1) * kNode, 0);
    table[0] = 8;
    table[4] = entries.empty() ? 0 : 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [key, name] = entries[i];
        const std::size_t nameOffset = table.size();
        table.insert(table.end(), name.c_str(), name.c_str() + name.size() + 1);
        uint8_t* node = &table[(i + 1) * kNode];
        std::copy(key.begin(), key.end(), node);
        node[6] = static_cast<uint8_t>(nameOffset);
        node[7] = static_cast<uint8_t>(nameOffset >> 8);
        node[10] = i + 1 < entries.size() ? static_cast<uint8_t>(i + 2) : 0;
    }
    return table;
}

class ValueNamesTest : public FormatFixture {
protected:
    void install(unsigned slot, const std::vector<Entry>& entries) {
        tables.push_back(buildTable(entries));
        files.nameDirectory[slot] = {1, tables.back().data(), static_cast<uint16_t>(tables.back().size())};
        used.push_back(slot);
    }
    void TearDown() override {
        for (unsigned slot : used) files.nameDirectory[slot] = {};
        FormatFixture::TearDown();
    }
    FieldRecord named(uint8_t table, uint8_t length, int16_t offset = 0) {
        FieldRecord record = makeRecord(0x83, length, offset);
        record.nameTableNo = table;
        return record;
    }

    std::vector<std::vector<uint8_t>> tables;  // moved buffers keep their bytes in place
    std::vector<unsigned> used;
};

TEST_F(ValueNamesTest, NumberedTablesAreKeyedByTheFieldsBytes) {
    install(6, {{{0x03}, "unreachable"}, {{0x08}, "echo"}});
    install(4, {{{0x00, 0x50}, "http"}, {{0x50, 0x00}, "swapped"}});
    EXPECT_EQ(format(named(6, 1), {0x08}).value(), "08 (echo)");
    EXPECT_EQ(format(named(6, 1), {0x09}).value(), "09");
    EXPECT_EQ(format(named(4, 2), {0x00, 0x50}).value(), "00.50 (http)");

    // A one-byte field with a mask is looked up masked; a longer one is not.
    FieldRecord masked = named(6, 1);
    masked.valueMask = 0x0F;
    EXPECT_EQ(format(masked, {0xF8}).value(), "08 (echo)");
    FieldRecord maskedPair = named(4, 2);
    maskedPair.valueMask = 0x0F;
    EXPECT_EQ(format(maskedPair, {0x00, 0x50}).value(), "00.00 (http)");

    // A cut field is never named.
    EXPECT_EQ(format(named(4, 2), {0x00, 0x50}, 1).value(), "00");
}

TEST_F(ValueNamesTest, ContextTablesAreKeyedByTheByteBeforeTheField) {
    install(45, {{{0x03, 0x01}, "host unreachable"}});
    install(119, {{{0x00, 0x01}, "first"}});
    EXPECT_EQ(format(named(45, 1, 1), {0x03, 0x01}).value(), "01 (host unreachable)");
    EXPECT_EQ(format(named(45, 1, 1), {0x04, 0x01}).value(), "01");
    EXPECT_EQ(format(named(119, 1, 0), {0x01}).value(), "01 (first)");  // nothing before the frame: 0
}

TEST_F(ValueNamesTest, SelectorsNameEveryValueAlikeFromTable55) {
    install(55, {{{142}, "reserved"}, {{249}, "last"}});
    EXPECT_EQ(format(named(142, 1), {0x00}).value(), "00 (reserved)");
    EXPECT_EQ(format(named(142, 1), {0x77}).value(), "77 (reserved)");
    EXPECT_EQ(format(named(249, 1), {0x77}).value(), "77 (last)");
    EXPECT_EQ(format(named(200, 1), {0x77}).value(), "77");
}

TEST_F(ValueNamesTest, AddressesAndTypeFields) {
    install(0, {{{0x00, 0x00, 0x0C, 0x12, 0x34, 0x56}, "router"}});
    install(1, {{{0x00, 0x00, 0x0C}, "Zeta"}});
    install(2, {{{0x08, 0x00}, "IP"}});

    const std::vector<uint8_t> station = {0x00, 0x00, 0x0C, 0x12, 0x34, 0x56};
    Formatted out = format(named(0, 6), station);
    EXPECT_EQ(out.value(), "00.00.0C.12.34.56 (router)");
    EXPECT_EQ(out.record.nameTableNo, 0);

    // An address missing from the stations table is named by its vendor, and its record
    // is turned to the vendors table for later elements.
    out = format(named(0, 6), {0x00, 0x00, 0x0C, 0xAB, 0xCD, 0xEF});
    EXPECT_EQ(out.value(), "00.00.0C.AB.CD.EF (Zeta_ABCDEF)");
    EXPECT_EQ(out.record.nameTableNo, 1);
    EXPECT_EQ(format(out.record, {0x00, 0x00, 0x0C, 0xAB, 0xCD, 0xEF}).value(), "00.00.0C.AB.CD.EF");
    EXPECT_EQ(format(named(0, 6), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).value(), "FF.FF.FF.FF.FF.FF (BROADCAST)");

    EXPECT_EQ(format(named(2, 2), {0x08, 0x00}).value(), "08.00 (IP)");
    EXPECT_EQ(format(named(2, 2), {0x00, 0x08}).value(), "00.08");
}

// A record with the extension bit names its value from the extension table of its
// number, by the same keys as a directory table (a bit field by the bits it shows), once
// the file has extension tables; without them the byte names the directory's table.
TEST_F(ValueNamesTest, ExtensionTablesNameRecordsThatAskForThem) {
    install(9, {{{0x01}, "directory nine"}});
    tables.push_back(buildTable({{{0x01}, "extension nine"}}));
    files.nameExtensions.tables[9] = {1, tables.back().data(), static_cast<uint16_t>(tables.back().size())};
    tables.push_back(buildTable({{{0x00, 0x0E}, "Key-Length"}}));
    files.nameExtensions.tables[10] = {1, tables.back().data(), static_cast<uint16_t>(tables.back().size())};
    FieldRecord record = named(9, 1);
    record.visibility |= kVisibilityExtensionNames;
    EXPECT_EQ(format(record, {0x01}).value(), "01 (directory nine)");  // no extension section loaded
    files.nameExtensions.loaded = true;
    EXPECT_EQ(format(record, {0x01}).value(), "01 (extension nine)");
    EXPECT_EQ(format(named(9, 1), {0x01}).value(), "01 (directory nine)");

    FieldRecord bits = makeRecord(0x80 | kDisplayNumber, 2, 0, kKindBitField);
    bits.visibility |= kVisibilityExtensionNames;
    bits.nameTableNo = 10;
    bits.bitRange = 0x1F;  // bits 1-15
    EXPECT_EQ(format(bits, {0x80, 0x0E}).value(), "14 (Key-Length)");
    files.nameExtensions = {};
}

}  // namespace
}  // namespace netsift::testing
