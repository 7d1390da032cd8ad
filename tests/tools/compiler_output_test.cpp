// What the compiler writes: field records from field lines, the two files' framing, and
// name tables as balanced search trees that a lookup can descend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "data_fixture.h"
#include "name_source.h"
#include "files/protocol_file.h"

namespace netsift::testing {
namespace {

// Name table sources numbered 4 and 9, so that names=tcp-ports and table=9 in the field lines
// below resolve.
const data::SourceFile kTables[] = {
    {"tcp-ports.txt", "table 4 tcp-ports\n0050 http\n"},
    {"options.txt", "table 9 llc-saps\nAA SNAP\n"},
};

// One field line and the FieldRecord it must produce, member by member in the order the loop
// compares them.
struct Expected {
    const char* line;
    uint8_t layer, visibility;
    int16_t offset;
    uint8_t length, display, kind, table, bits, mask, repeat;
};

TEST(CompilerOutput, FieldLinesBecomeTheRecordsTheySay) {
    const Expected cases[] = {
        {"field \"Src port\" TCP 124+data 0x22 2 number names=tcp-ports", 7, 0x17, 34, 2, 0x80, 0, 4, 0, 0xFF, 0},
        {"field Flags TCP 4 13 1 tcp-flags kind=flags bits=2:6 mask=0x3F", 7, 0x04, 13, 1, 2, 12, 0, 0x26, 0x3F, 0},
        {"field Opt 11 - -4 1 hex kind=14 table=9 repeat=255", 11, 0x00, -4, 1, 3, 14, 9, 0, 0xFF, 255},
        {"field x\tMAC 0x81 0 1 7 names=fixed:200  # a comment", 0, 0x81, 0, 1, 0x87, 0, 200, 0, 0xFF, 0},
        {"field y MAC 2 -0x10 1 bits names=decimal", 0, 0x02, -16, 1, 0x85, 0, 255, 0, 0xFF, 0},
        {"field z MAC 42 0 1 number names=ok-if-nonzero kind=status-nonzero-ok", 0, 0x06, 0, 1, 0x80, 11, 251, 0, 0xFF, 0},
        {"field t MAC 124 0 0 separator kind=title", 0, 0x07, 0, 0, 9, 255, 0, 0, 0xFF, 0},
        {"field n MAC 1 0 1 13 kind=payload names=9", 0, 0x01, 0, 1, 0x8D, 254, 9, 0, 0xFF, 0},
    };
    for (const auto& c : cases) {
        // Each line is compiled alone as the only field of template 20, after three layer lines,
        // and ends in CR LF, so a carriage return before the newline must not reach the record.
        const std::string source = "layer 0 MAC \"Media\"\nlayer 7 TCP \"Transmission\"\nlayer 11 TCPOP \"Options\"\n"
                                   "template 20\n" + std::string(c.line) + "\r\n";
        const auto images = compileFixture({{"p.txt", source}}, {std::begin(kTables), std::end(kTables)});
        data::ProtocolDescriptions descriptions;
        std::string error;
        ASSERT_TRUE(data::decodeProtocolFile(images.protocolFile, descriptions, error)) << error;
        ASSERT_EQ(descriptions.templates[20].size(), 1u) << c.line;
        const FieldRecord& r = descriptions.templates[20][0];
        // The expected name is the text after "field " up to the first space or tab; for the
        // quoted line that piece begins with a quote, so the whole quoted name is compared
        // instead.
        const std::string name = std::string(c.line).substr(6, std::string(c.line).find_first_of(" \t", 6) - 6);
        EXPECT_EQ(std::string(r.fieldName), name[0] == '"' ? "Src port" : name) << c.line;
        // Byte 14 is NUL for every line, so a name is held in at most 14 characters plus its
        // terminator.
        EXPECT_EQ(r.fieldName[14], 0);
        EXPECT_EQ(r.layerIndex, c.layer) << c.line;
        EXPECT_EQ(r.visibility, c.visibility) << c.line;
        EXPECT_EQ(int{r.frameOffset}, c.offset) << c.line;
        EXPECT_EQ(r.byteLength, c.length) << c.line;
        EXPECT_EQ(r.displayType, c.display) << c.line;
        EXPECT_EQ(r.recordKind, c.kind) << c.line;
        EXPECT_EQ(r.nameTableNo, c.table) << c.line;
        EXPECT_EQ(r.bitRange, c.bits) << c.line;
        EXPECT_EQ(r.valueMask, c.mask) << c.line;
        EXPECT_EQ(r.repeatCount, c.repeat) << c.line;
    }
}

TEST(CompilerOutput, EmptySourcesGiveWellFormedFiles) {
    const auto images = compileFixture({}, {});
    const Bytes& protocol = images.protocolFile;
    // With no sources the file is 111 + 3*4 + 2 + 433*7 = 3156 bytes, 433 template slots of 7
    // bytes each.
    ASSERT_EQ(protocol.size(), 111u + 3 * 4 + 2 + 433 * 7);
    EXPECT_EQ(wordAt(protocol, 83), 1);
    EXPECT_EQ(wordAt(protocol, 85), 0x0401);
    EXPECT_EQ(wordAt(protocol, 87), 0x49B1);
    const ProtocolLayout layout = protocolLayout(protocol);
    EXPECT_EQ(wordAt(protocol, layout.templateCount), 433);
    for (unsigned i : {0u, 1u, 432u}) {
        // A slot's first word is its index XOR 0x0401 and the byte after it is 0; for slot 432
        // (0x1B0) the word is 0x05B1, which the next check spells out.
        EXPECT_EQ(wordAt(protocol, layout.templateAt[i]), i ^ 0x0401);
        EXPECT_EQ(protocol[layout.templateAt[i] + 2], 0);
    }
    EXPECT_EQ(wordAt(protocol, layout.templateAt[432]), 0x05B1);

    const Bytes& names = images.nameFile;
    // An empty name file is 92 bytes, and its table count, at byte 89, is 0.
    ASSERT_EQ(names.size(), 92u);
    EXPECT_EQ(wordAt(names, 83), 1);
    EXPECT_EQ(wordAt(names, 85), 520);
    EXPECT_EQ(wordAt(names, 87), 654);
    EXPECT_EQ(names[89], 0);
}

TEST(CompilerOutput, TablesAreWrittenInNumberOrderWithTheirWordsScrambled) {
    const auto images = compileFixture({}, {std::begin(kTables), std::end(kTables)});
    const Bytes& file = images.nameFile;
    // Byte 89 counts the tables; the first table's number is the word at 92, its byte length the
    // word at 94, and its bytes start at 96, so the next table's number follows right behind them.
    ASSERT_EQ(file[89], 2);
    EXPECT_EQ(wordAt(file, 92), 4);
    const uint16_t length = wordAt(file, 94);
    Bytes plain(file.begin() + 96, file.begin() + 96 + length);
    scrambleWords(plain.data(), length);
    EXPECT_EQ(plain[0], 8);  // byte-linked
    EXPECT_EQ(wordAt(plain, 4), 1);
    // Node 1 starts at byte 11, one node size in: its key is 00 50, and its word at offset 6 is
    // where its name starts.
    EXPECT_EQ(Bytes(plain.begin() + 11, plain.begin() + 13), (Bytes{0x00, 0x50}));
    EXPECT_STREQ(reinterpret_cast<const char*>(plain.data()) + wordAt(plain, 11 + 6), "http");
    EXPECT_EQ(wordAt(file, 96 + length), 9);
}

// A lookup as the library makes it: descend from the root, unsigned byte order.
const char* descend(const Bytes& table, const uint8_t* key, unsigned keyLength, int& visits) {
    // A first byte of 8 marks nodes of 11 bytes with one-byte links; any other value means nodes
    // of 13 bytes with word links.
    const bool byteLinked = table[0] == 8;
    const std::size_t nodeSize = byteLinked ? 11 : 13;
    visits = 0;
    // The root's index is the word at 4; index 0 is the header's own slot, so it also stands for a
    // missing child and ends the walk.
    for (unsigned node = wordAt(table, 4); node != 0;) {
        ++visits;
        const uint8_t* at = table.data() + node * nodeSize;
        const int order = std::memcmp(key, at, keyLength);
        if (order == 0) return reinterpret_cast<const char*>(table.data()) + wordAt(table, node * nodeSize + 6);
        // Smaller keys follow the link at byte 9 of the node, larger ones byte 10 with byte links
        // or byte 11 with word links, since a word link at 9 fills bytes 9 and 10.
        const std::size_t link = node * nodeSize + (order < 0 ? 9 : byteLinked ? 10 : 11);
        node = byteLinked ? table[link] : wordAt(table, link);
    }
    return nullptr;
}

TEST(CompilerOutput, NameTablesAreBalancedSearchTrees) {
    // The counts cross 255/256, where nodes switch from byte links to word links.
    for (unsigned count : {0u, 1u, 2u, 3u, 7u, 8u, 255u, 256u, 1000u, 4000u}) {
        data::NameTableSource table{30, "t", 2, {}, "", 0};
        for (unsigned i = 0; i < count; ++i) {
            // keys spread over both halves of the byte range, listed out of order
            const unsigned key = (i * 40503u) & 0xFFFF;
            table.entries.push_back({{static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)}, "n" + std::to_string(key % 97), 0});
        }
        const Bytes bytes = data::encodeNameTable(table);
        EXPECT_EQ(bytes[0] == 8, count <= 255) << count;
        EXPECT_EQ(bytes[1], 2);  // the key length, kept for dumps
        // One node per entry plus node 0, then each distinct name once with its NUL; with 0
        // entries that is a single 11-byte node.
        EXPECT_EQ(bytes.size(), (count + 1) * (count <= 255 ? 11u : 13u) + [&] {
            std::set<std::string> texts;
            std::size_t size = 0;
            for (const auto& entry : table.entries)
                if (texts.insert(entry.name).second) size += entry.name.size() + 1;
            return size;
        }()) << count;  // equal names are stored once
        // A balanced tree of n nodes is at most floor(log2 n) + 1 deep: 1000 entries allow 10
        // visits, 4000 allow 12.
        const int depthLimit = count == 0 ? 0 : static_cast<int>(std::floor(std::log2(count))) + 1;
        for (const auto& entry : table.entries) {
            int visits;
            const char* name = descend(bytes, entry.key.data(), 2, visits);
            ASSERT_NE(name, nullptr) << count;
            EXPECT_EQ(std::string(name), entry.name);
            EXPECT_LE(visits, depthLimit) << count;
        }
        std::set<unsigned> listed;
        for (const auto& entry : table.entries) listed.insert(entry.key[0] << 8 | entry.key[1]);
        for (unsigned probe : {0x0000u, 0x1235u, 0x8000u, 0xFFFFu}) {
            // Probes that happen to be listed are skipped; every other probe must fall off the
            // tree and give nullptr.
            if (listed.count(probe)) continue;
            const uint8_t absent[2] = {static_cast<uint8_t>(probe >> 8), static_cast<uint8_t>(probe)};
            int visits;
            EXPECT_EQ(descend(bytes, absent, 2, visits), nullptr) << count << " " << probe;
        }
    }
}

TEST(CompilerOutput, KeysReadInEveryWrittenForm) {
    const struct {
        const char* text;
        Bytes key;
    } keys[] = {
        {"0800", {0x08, 0x00}},
        {"08:00:20:09:4e:d2", {0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2}},
        {"8:0:20:9:4E:D2", {0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2}},
        {"08-00-2B", {0x08, 0x00, 0x2B}},
        {"ff", {0xFF}},
    };
    // Accepted forms: plain hex pairs, or groups of one or two digits split by colons or dashes,
    // in either letter case.
    for (const auto& k : keys) {
        std::array<uint8_t, 6> key;
        unsigned length;
        ASSERT_TRUE(data::parseKey(k.text, key, length)) << k.text;
        EXPECT_EQ(Bytes(key.begin(), key.begin() + length), k.key) << k.text;
    }
    // Refused: empty text, an odd digit run, an empty or trailing group, a 0x prefix, seven bytes,
    // a three-digit group and eight bytes without separators.
    for (const char* bad : {"", "0", "080", "08::00", "08:", "0x08", "01:02:03:04:05:06:07", "123:4", "0102030405060708"}) {
        std::array<uint8_t, 6> key;
        unsigned length;
        EXPECT_FALSE(data::parseKey(bad, key, length)) << bad;
    }
}

TEST(CompilerOutput, EntryNamesKeepWhatTheLineSays) {
    const auto images = compileFixture(
        {}, {{"n.txt", "table 2 ethertypes   # frame byte order\n"
                       "0800   Internet  Protocol   # version 4\n"
                       "0806 \"ARP # and RARP\"\n"
                       "86DD\t\"  padded  \"\n"
                       "8137 Novell \"IPX\"\n"}});
    std::vector<data::NameTableSource> tables;
    std::string error;
    ASSERT_TRUE(data::decodeNameFile(images.nameFile, tables, error)) << error;
    ASSERT_EQ(tables.size(), 1u);
    std::vector<std::string> names;
    for (const auto& entry : tables[0].entries) names.push_back(entry.name);
    // Unquoted words keep their inner spaces but lose the trailing comment, a quoted name keeps
    // its # and padding, and quotes after a word stay in the name; entries come back in key order,
    // so 8137 comes before 86DD.
    EXPECT_EQ(names, (std::vector<std::string>{"Internet  Protocol", "ARP # and RARP", "Novell \"IPX\"", "  padded  "}));
}

}  // namespace
}  // namespace netsift::testing
