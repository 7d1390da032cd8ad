/*
 * Turns the data model into the bytes of PROTOCOL.PTC and SYSTEM.BIN, and reads those bytes back
 * into the model for dumps. Both files open with a zero-filled header that carries an
 * identification text and three check words. Behind the header, blocks are written as
 * little-endian length words followed by data run through scrambleWords, and the readers run the
 * same function over the data again to get the plain bytes back. ByteReader carries the read
 * position through a file so that every block is bounds-checked before it is used. Name tables are
 * laid out as balanced search trees and read back with the library's own tree walker, and either
 * file may end in an optional marked section.
 */
#include "data_images.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "base/little_endian.h"
#include "files/file_layout.h"
#include "files/field_record.h"
#include "files/name_tree.h"
#include "graph_source.h"
#include "record_bytes.h"
#include "vocabulary.h"

namespace netsift::data {

namespace {

// The header words and sizes come from the library's description of the files.
constexpr const uint16_t (&kProtocolWords)[3] = kProtocolHeaderWords;
constexpr const uint16_t (&kNameWords)[3] = kNameHeaderWords;
constexpr std::size_t kTableCountAt = kNameTableCountAt;
// A template header is seven bytes: the tag word, a one-byte record count, the length word of the
// records and a zero word.
constexpr std::size_t kTemplateHeaderBytes = 7;
constexpr std::size_t kRecordBytes = sizeof(FieldRecord);
// These two sizes count room in the library's store, not bytes in the file; descriptionStoreBytes
// charges one reference per string and one entry per template.
constexpr std::size_t kReferenceBytes = 8;
constexpr std::size_t kTemplateEntryBytes = 9;
// The first byte of an encoded name table tells the two node layouts apart.
constexpr uint8_t kByteLinkedFormat = 8;
constexpr uint8_t kWordLinkedFormat = 16;
// A node is six key bytes, a two-byte text offset and one byte left zero, then the two child
// links: one byte each (11 bytes in all) or two bytes each (13).
constexpr std::size_t kByteLinkedNode = 11;
constexpr std::size_t kWordLinkedNode = 13;

// Low byte first, the order wordAt reads back.
void putWord(Bytes& out, uint16_t word) {
    out.push_back(static_cast<uint8_t>(word));
    out.push_back(static_cast<uint8_t>(word >> 8));
}

// Scrambles a copy, so the caller's bytes stay plain; the length reaches scrambleWords as a 16-bit
// count, the same width as the length words written before each block.
void putScrambled(Bytes& out, Bytes data) {
    scrambleWords(data.data(), static_cast<uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// Copies the identification text to the start without its terminator, and writes the three words
// little-endian from kHeaderWordsAt; the text must fit within size.
Bytes header(std::size_t size, const uint16_t (&words)[3], const char* identification) {
    Bytes bytes(size, 0);
    std::memcpy(bytes.data(), identification, std::strlen(identification));
    for (std::size_t i = 0; i < 3; ++i) {
        bytes[kHeaderWordsAt + 2 * i] = static_cast<uint8_t>(words[i]);
        bytes[kHeaderWordsAt + 2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    return bytes;
}

// A file is recognised by its size and its three header words alone; the identification text is
// not compared.
bool hasWords(std::span<const uint8_t> file, std::size_t headerSize, const uint16_t (&words)[3]) {
    if (file.size() < headerSize) return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (wordAt(file.data() + kHeaderWordsAt + 2 * i) != words[i]) return false;
    return true;
}

// For {"eth", "ip"} the data is "eth\0ip\0", so the words are 2 and 7. A block whose data or count
// would not fit its 16-bit word is refused before anything is appended to out.
bool putStrings(Bytes& out, const std::vector<std::string>& strings, const char* block, std::string& error) {
    Bytes data;
    for (const auto& text : strings) {
        data.insert(data.end(), text.begin(), text.end());
        data.push_back(0);
    }
    if (data.size() > 0xFFFF || strings.size() > 0xFFFF) {
        error = std::string("the ") + block + " take " + std::to_string(data.size()) + " bytes, above 65535";
        return false;
    }
    putWord(out, static_cast<uint16_t>(strings.size()));
    putWord(out, static_cast<uint16_t>(data.size()));
    putScrambled(out, std::move(data));
    return true;
}

// Reads a file front to back; every take is checked against its end.
struct ByteReader {
    std::span<const uint8_t> bytes;
    std::size_t position = 0;

    // The test subtracts instead of adding count to position, so a huge count cannot wrap around;
    // position never passes the end. On failure it returns null and leaves position unchanged.
    const uint8_t* take(std::size_t count) {
        if (count > bytes.size() - position) return nullptr;
        const uint8_t* start = bytes.data() + position;
        position += count;
        return start;
    }
    bool word(uint16_t& value) {
        const uint8_t* at = take(2);
        if (at) value = wordAt(at);
        return at != nullptr;
    }
    // Copies bytes as stored; the extension name tables are the blocks written without scrambling.
    bool plain(std::size_t count, Bytes& data) {
        const uint8_t* at = take(count);
        if (at) data.assign(at, at + count);
        return at != nullptr;
    }
    // Undoes putScrambled by running scrambleWords over the copied bytes again, so the round trip
    // relies on that function reversing itself.
    bool unscrambled(std::size_t count, Bytes& data) {
        const uint8_t* at = take(count);
        if (!at) return false;
        data.assign(at, at + count);
        scrambleWords(data.data(), static_cast<uint16_t>(count));
        return true;
    }
};

// Appends to strings rather than replacing them. Bytes after the count-th terminator are ignored,
// while too few terminators, or a file ending before the announced length, is an error.
bool readStrings(ByteReader& reader, std::vector<std::string>& strings, const char* block, std::string& error) {
    uint16_t count, length;
    Bytes data;
    if (!reader.word(count) || !reader.word(length) || !reader.unscrambled(length, data)) {
        error = std::string("the file ends inside the ") + block;
        return false;
    }
    // next is the offset of the string being cut: in "eth\0ip\0" the first terminator is at 3,
    // which gives "eth" and moves next to 4.
    std::size_t next = 0;
    for (unsigned k = 0; k < count; ++k) {
        const auto terminator = std::find(data.begin() + static_cast<std::ptrdiff_t>(next), data.end(), 0);
        if (terminator == data.end()) {
            error = std::string("the ") + block + " hold fewer than the " + std::to_string(count) + " strings announced";
            return false;
        }
        const auto end = static_cast<std::size_t>(terminator - data.begin());
        strings.emplace_back(reinterpret_cast<const char*>(data.data()) + next, end - next);
        next = end + 1;
    }
    return true;
}

// Reads one table back into entries by walking its tree as the library checks it
// (name_tree.h), so a dump refuses exactly the trees netsift_open refuses.
bool decodeNameTable(unsigned number, const Bytes& data, NameTableSource& table, std::string& error) {
    table.number = number;
    // The caller sets extension before this call, so an extension table is labelled as one in
    // errors and never takes a fixed table's name or key length.
    const std::string label = (table.extension ? "extension table " : "table ") + std::to_string(number);
    const FixedTable* fixed = table.extension ? nullptr : fixedTableNumbered(number);
    table.name = fixed ? std::string(fixed->name) : "table-" + std::to_string(number);
    // A stored length of 0 means the table carries none; the fallbacks are then the fixed table's
    // length, and after that 6, the full size of a key.
    const unsigned stored = storedKeyLength(data.data(), data.size());
    table.keyLength = stored ? stored : fixed ? fixed->keyLength : 6;
    // Each node the walk visits becomes an entry holding its first keyLength key bytes; the rest
    // of the key stays zero, as NameEntry requires.
    const TreeFault fault = walkNameTree(data.data(), data.size(), stored, [&](const NameNode& node) {
        NameEntry entry;
        std::copy(node.key, node.key + table.keyLength, entry.key.begin());
        entry.name = node.name;
        table.entries.push_back(std::move(entry));
    });
    // The caller drops the half-filled table when false comes back.
    if (fault) {
        error = label + ": " + describeTreeFault(fault);
        return false;
    }
    // Without a stored key length the walk could not check the order; the entries are
    // written sorted all the same.
    std::sort(table.entries.begin(), table.entries.end(),
              [](const NameEntry& a, const NameEntry& b) { return a.key < b.key; });
    return true;
}

}  // namespace

std::size_t descriptionStoreBytes(const ProtocolDescriptions& descriptions) {
    // Each string costs an 8-byte reference plus its text and terminator, and each template a
    // 9-byte entry; the total is made even before the records are added. A short name "eth" and no
    // titles give 8 + 4 + 433 × 9 = 3909, rounded up to 3910, plus kRecordBytes per record.
    std::size_t bytes = 0;
    for (const auto* strings : {&descriptions.shortNames, &descriptions.titles}) {
        bytes += strings->size() * kReferenceBytes;
        for (const auto& text : *strings) bytes += text.size() + 1;
    }
    bytes += kTemplateCount * kTemplateEntryBytes;
    bytes += bytes % 2;
    for (const auto& records : descriptions.templates) bytes += records.size() * kRecordBytes;
    return bytes;
}

bool encodeProtocolFile(const ProtocolDescriptions& descriptions, Bytes& file, std::string& error) {
    // After the header come the short names, string block 2 as two zero words, the titles, the
    // template count, the templates, and then the graph section when one is present.
    file = header(kProtocolHeaderBytes, kProtocolWords, "NetSift protocol descriptions");
    if (!putStrings(file, descriptions.shortNames, "layer short names", error)) return false;
    putWord(file, 0);  // string block 2 is not used
    putWord(file, 0);
    if (!putStrings(file, descriptions.titles, "layer titles", error)) return false;
    putWord(file, kTemplateCount);
    for (unsigned i = 0; i < kTemplateCount; ++i) {
        const auto& records = descriptions.templates[i];
        Bytes data;
        for (const auto& record : records) putRecord(data, record);
        // Each template is tagged with its index XOR kTemplateTagKey, which the decoder checks;
        // the record count takes a single byte.
        putWord(file, static_cast<uint16_t>(i ^ kTemplateTagKey));
        file.push_back(static_cast<uint8_t>(records.size()));
        putWord(file, static_cast<uint16_t>(data.size()));
        putWord(file, 0);
        putScrambled(file, std::move(data));
    }
    // encodeGraphSection writes nothing for a graph that is not present, so such a file ends at
    // the last template.
    encodeGraphSection(descriptions.graph, file);
    return true;
}

bool decodeProtocolFile(std::span<const uint8_t> file, ProtocolDescriptions& descriptions, std::string& error) {
    // Reset first, since readStrings appends and a failed read leaves behind whatever was read
    // before it.
    descriptions = {};
    if (!hasWords(file, kProtocolHeaderBytes, kProtocolWords)) {
        error = "the header words are not those of PROTOCOL.PTC";
        return false;
    }
    ByteReader reader{file, kProtocolHeaderBytes};
    std::vector<std::string> unused;
    if (!readStrings(reader, descriptions.shortNames, "layer short names", error) ||
        !readStrings(reader, unused, "unused string block", error) ||
        !readStrings(reader, descriptions.titles, "layer titles", error))
        return false;
    uint16_t templateCount;
    // Exactly kTemplateCount, the size of the templates array filled below.
    if (!reader.word(templateCount) || templateCount != kTemplateCount) {
        error = "the template count is not 433";
        return false;
    }
    for (unsigned i = 0; i < kTemplateCount; ++i) {
        const uint8_t* templateHeader = reader.take(kTemplateHeaderBytes);
        if (!templateHeader) {
            error = "the file ends at template " + std::to_string(i);
            return false;
        }
        // For template 5 the tag word must equal 5 XOR kTemplateTagKey, the same rule the encoder
        // follows.
        if (wordAt(templateHeader) != (i ^ kTemplateTagKey)) {
            error = "template " + std::to_string(i) + " has the wrong tag";
            return false;
        }
        // The count is at byte 2 and the length at bytes 3-4; the word at 5-6 is not read.
        const unsigned count = templateHeader[2];
        const uint16_t length = wordAt(templateHeader + 3);
        Bytes data;
        // Checked before the loop so recordAt never reads past the data; a length above count
        // records is accepted and its surplus ignored.
        if (length < count * kRecordBytes) {
            error = "template " + std::to_string(i) + " is shorter than its " + std::to_string(count) + " records";
            return false;
        }
        if (!reader.unscrambled(length, data)) {
            error = "the file ends inside template " + std::to_string(i);
            return false;
        }
        for (unsigned r = 0; r < count; ++r) descriptions.templates[i].push_back(recordAt(data.data() + r * kRecordBytes));
    }
    // Bytes behind the templates are a graph section, or nothing the library reads.
    const auto rest = file.subspan(reader.position);
    if (rest.size() >= sizeof graph::kSectionMark && std::memcmp(rest.data(), graph::kSectionMark, sizeof graph::kSectionMark) == 0)
        return decodeGraphSection(rest, descriptions.graph, error);
    return true;
}

Bytes encodeNameTable(const NameTableSource& table) {
    // Sorts a copy by key, comparing the six bytes in order, because node k of the tree must hold
    // the k-th key.
    auto entries = table.entries;
    std::sort(entries.begin(), entries.end(), [](const NameEntry& a, const NameEntry& b) { return a.key < b.key; });
    const std::size_t count = entries.size();

    // Equal names share one text, in node order.
    std::vector<std::string> texts;
    // For names "ab", "cd", "ab", texts becomes {"ab", "cd"}, nodeText {0, 1, 0} and textBytes 6.
    std::map<std::string, std::size_t> textIndex;
    std::vector<std::size_t> nodeText(count);
    std::size_t textBytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto [found, fresh] = textIndex.emplace(entries[i].name, texts.size());
        if (fresh) {
            texts.push_back(entries[i].name);
            textBytes += entries[i].name.size() + 1;
        }
        nodeText[i] = found->second;
    }
    // One-byte links serve only when every node index fits a byte (at most 255 entries after
    // header node 0) and the table stays within kNameTableLimit: 3 entries with 6 text bytes take
    // 4 × 11 + 6 = 50 bytes, so they are byte-linked.
    const bool byteLinked = count <= 255 && (count + 1) * kByteLinkedNode + textBytes <= kNameTableLimit;
    const std::size_t nodeSize = byteLinked ? kByteLinkedNode : kWordLinkedNode;

    // Node 0 is the header and nodes 1 to count hold the entries; the texts follow the last node,
    // so each text offset counts from the table's first byte.
    Bytes bytes((count + 1) * nodeSize, 0);
    std::vector<std::size_t> textOffset;
    for (const auto& text : texts) {
        textOffset.push_back(bytes.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    // Header node: format at byte 0, key length at byte 1, root node index at bytes 4-5; bytes 2-3
    // stay zero.
    bytes[0] = byteLinked ? kByteLinkedFormat : kWordLinkedFormat;
    bytes[1] = static_cast<uint8_t>(table.keyLength);  // not read by lookups; keeps dumps exact

    // Node k holds the k-th key; each subtree's root is the middle of its range, so a
    // lookup visits at most floor(log2 n) + 1 nodes.
    auto link = [&](auto&& self, std::size_t low, std::size_t high) -> std::size_t {
        // Returning 0 for an empty range makes the header node's index serve as the no-child link,
        // which is why entries start at node 1.
        if (low > high) return 0;
        // With 3 entries, link(1, 3) puts the second key in node 2, whose less and greater
        // children are nodes 1 and 3, each without children; the root is 2.
        const std::size_t middle = (low + high) / 2;
        uint8_t* node = bytes.data() + middle * nodeSize;
        std::copy(entries[middle - 1].key.begin(), entries[middle - 1].key.end(), node);
        node[6] = static_cast<uint8_t>(textOffset[nodeText[middle - 1]]);
        node[7] = static_cast<uint8_t>(textOffset[nodeText[middle - 1]] >> 8);
        const std::size_t less = self(self, low, middle - 1);
        const std::size_t greater = self(self, middle + 1, high);
        if (byteLinked) {
            node[9] = static_cast<uint8_t>(less);
            node[10] = static_cast<uint8_t>(greater);
        } else {
            node[9] = static_cast<uint8_t>(less);
            node[10] = static_cast<uint8_t>(less >> 8);
            node[11] = static_cast<uint8_t>(greater);
            node[12] = static_cast<uint8_t>(greater >> 8);
        }
        return middle;
    };
    // With no entries the range 1..0 is empty, so the root is 0 and the table is the header node
    // alone.
    const std::size_t root = link(link, 1, count);
    bytes[4] = static_cast<uint8_t>(root);
    bytes[5] = static_cast<uint8_t>(root >> 8);
    return bytes;
}

Bytes encodeNameFile(const std::vector<NameTableSource>& tables) {
    // Directory tables are written in the order given. Extension tables are held back and written
    // after all of them, wherever they stand in tables.
    Bytes file = header(kNameHeaderBytes, kNameWords, "NetSift name tables");
    std::vector<const NameTableSource*> extensions;
    unsigned directoryCount = 0;
    for (const auto& table : tables) {
        if (table.extension) {
            extensions.push_back(&table);
            continue;
        }
        ++directoryCount;
        Bytes data = encodeNameTable(table);
        putWord(file, static_cast<uint16_t>(table.number));
        putWord(file, static_cast<uint16_t>(data.size()));
        putScrambled(file, std::move(data));
    }
    // A single header byte holds the directory table count, set once the loop has counted them.
    file[kTableCountAt] = static_cast<uint8_t>(directoryCount);
    // With no extension tables no mark is written, and the file ends after the last table record.
    if (extensions.empty()) return file;
    // The extension section: behind the last table record, plain.
    file.insert(file.end(), std::begin(names::kSectionMark), std::end(names::kSectionMark));
    putWord(file, names::kSectionVersion);
    putWord(file, static_cast<uint16_t>(extensions.size()));
    // Each extension record is its number, the table it continues (or kContinuesNone), the length
    // and the unscrambled tree.
    for (const NameTableSource* table : extensions) {
        const Bytes data = encodeNameTable(*table);
        putWord(file, static_cast<uint16_t>(table->number));
        putWord(file, static_cast<uint16_t>(table->continues));
        putWord(file, static_cast<uint16_t>(data.size()));
        file.insert(file.end(), data.begin(), data.end());
    }
    return file;
}

bool decodeNameFile(std::span<const uint8_t> file, std::vector<NameTableSource>& tables, std::string& error) {
    tables.clear();
    if (!hasWords(file, kNameHeaderBytes, kNameWords)) {
        error = "the header words are not those of SYSTEM.BIN";
        return false;
    }
    ByteReader reader{file, kNameHeaderBytes};
    // The header's count byte decides how many directory records are read; only the bytes after
    // them are examined for the extension section.
    const unsigned tableCount = file[kTableCountAt];
    for (unsigned t = 0; t < tableCount; ++t) {
        uint16_t number, length;
        Bytes data;
        if (!reader.word(number) || !reader.word(length) || !reader.unscrambled(length, data)) {
            error = "the file ends inside table record " + std::to_string(t + 1) + " of " + std::to_string(tableCount);
            return false;
        }
        NameTableSource table;
        // extension is still false here, so a directory table takes its fixed name when its number
        // has one.
        if (!decodeNameTable(number, data, table, error)) return false;
        tables.push_back(std::move(table));
    }
    // Bytes behind the last table record are an extension section, or nothing the
    // library reads.
    const auto rest = file.subspan(reader.position);
    // When fewer bytes remain than the mark, or they differ from it, the read ends successfully.
    if (rest.size() < sizeof names::kSectionMark ||
        std::memcmp(rest.data(), names::kSectionMark, sizeof names::kSectionMark) != 0)
        return true;
    ByteReader section{rest, sizeof names::kSectionMark};
    uint16_t version, count;
    if (!section.word(version) || !section.word(count)) {
        error = "the file ends inside the name extension section's header";
        return false;
    }
    if (version != names::kSectionVersion) {
        error = "the name extension section has version " + std::to_string(version) + ", not " +
                std::to_string(names::kSectionVersion);
        return false;
    }
    // Built before any extension table is added, so an extension table may continue only a
    // directory table.
    std::map<unsigned, std::string> directoryNames;
    for (const auto& table : tables) directoryNames[table.number] = table.name;
    for (unsigned t = 0; t < count; ++t) {
        uint16_t number, continues, length;
        Bytes data;
        if (!section.word(number) || !section.word(continues) || !section.word(length) || !section.plain(length, data)) {
            error = "the file ends inside extension table record " + std::to_string(t + 1) + " of " + std::to_string(count);
            return false;
        }
        // number must lie below kExtensionTables, and continues must be kContinuesNone or the
        // number of a directory table read above.
        if (number >= names::kExtensionTables ||
            (continues != names::kContinuesNone && !directoryNames.count(continues))) {
            error = "extension table record " + std::to_string(t + 1) + " is numbered " + std::to_string(number) +
                    " and continues table " + std::to_string(continues) + ", which the file does not hold";
            return false;
        }
        NameTableSource table;
        // Set before decoding so the table is labelled as an extension table and no fixed table is
        // looked up; the walker's name is then replaced by "extension-N".
        table.extension = true;
        if (!decodeNameTable(number, data, table, error)) return false;
        table.name = "extension-" + std::to_string(number);
        if (continues != names::kContinuesNone) {
            table.continues = continues;
            table.continuesName = directoryNames[continues];
            // isNumberTable, given the continued table's number, decides whether the dump writes
            // keys as decimal numbers.
            table.decimalKeys = isNumberTable(continues);
        }
        tables.push_back(std::move(table));
    }
    return true;
}

// The protocol header is tried first; bytes that match neither header are unknown.
DataFileKind dataFileKind(std::span<const uint8_t> file) {
    if (hasWords(file, kProtocolHeaderBytes, kProtocolWords)) return DataFileKind::protocol;
    if (hasWords(file, kNameHeaderBytes, kNameWords)) return DataFileKind::names;
    return DataFileKind::unknown;
}

}  // namespace netsift::data
