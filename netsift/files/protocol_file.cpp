// Loading PROTOCOL.PTC into the description store: the layer short names, the layer
// titles and the 433 templates, laid out as the field-list code expects them.
#include "files/protocol_file.h"

#include <cstdio>
#include <cstring>

#include "files/data_file_open.h"
#include "files/file_layout.h"
#include "files/graph_format.h"

namespace netsift {

namespace {

// Returns null before a load and for indexes past the table. The references are copied out with
// memcpy because they may sit at any byte position in the store.
const char* stringAt(const DataFiles& data, const StringTable& strings, unsigned index) {
    if (!data.descriptionsLoaded || index >= strings.count) return nullptr;
    const char* text;
    std::memcpy(&text, strings.references + index * sizeof text, sizeof text);
    return text;
}

// The file and the fill position in DescriptionBuffer. Every read must deliver all its
// bytes and every placement must fit into the store, or the load fails.
struct DescriptionLoad {
    std::FILE* file;
    DataFiles& data;
    std::size_t position = 0;
    // Stays empty until fail records the first reason a load step gave.
    const char* failure = "";

    bool fail(const char* reason) {
        failure = reason;
        return false;
    }

    // A count of 0 succeeds without touching the file.
    bool read(void* into, std::size_t count) { return count == 0 || std::fread(into, 1, count, file) == count; }
    bool readWord(uint16_t& word) {
        uint8_t bytes[2];
        if (!read(bytes, 2)) return false;
        word = wordAt(bytes);
        return true;
    }
    uint8_t* place(std::size_t count) {
        // Comparing with the room that is left avoids computing position + count. On refusal,
        // position stays where it was.
        if (count > kDescriptionBufferSize - position) return nullptr;
        uint8_t* start = data.descriptionBuffer + position;
        position += count;
        return start;
    }
    // Reads and discards in chunks of at most 256 bytes: 600 bytes are read as 256, 256 and 88.
    bool skip(std::size_t count) {
        uint8_t scratch[256];
        for (std::size_t chunk; count > 0; count -= chunk) {
            chunk = count < sizeof scratch ? count : sizeof scratch;
            if (!read(scratch, chunk)) return false;
        }
        return true;
    }

    // A string block: room for the references, the unscrambled strings behind it, and
    // the next item right after the last string, whatever the block's length says.
    bool loadStrings(StringTable& strings) {
        uint16_t count, byteLength;
        if (!readWord(count) || !readWord(byteLength)) return fail("it is cut short in its layer names");
        // The pointer table is placed before the text it will point into, and both must fit before
        // anything is read.
        uint8_t* references = place(std::size_t{count} * sizeof(const char*));
        const std::size_t dataStart = position;
        uint8_t* block = place(byteLength);
        if (!references || !block) return fail("its layer names do not fit the description store");
        if (!read(block, byteLength)) return fail("it is cut short in its layer names");
        // The strings are unscrambled in place before the scan, since their terminators only show
        // after that.
        scrambleWords(block, byteLength);
        const uint8_t* next = block;
        const uint8_t* const end = block + byteLength;
        for (uint16_t k = 0; k < count; ++k) {
            // The search is bounded by the block's end, so a name without its NUL fails the load
            // instead of running on.
            const auto* terminator = static_cast<const uint8_t*>(std::memchr(next, 0, static_cast<std::size_t>(end - next)));
            if (!terminator) return fail("a block of layer names holds fewer names than it announces");
            const char* text = reinterpret_cast<const char*>(next);
            std::memcpy(references + k * sizeof text, &text, sizeof text);
            next = terminator + 1;
        }
        // The store's fill goes back to just past the last name. With a 100-byte block whose names
        // end at byte 60, the next placement starts at dataStart + 60 and reuses the last 40
        // bytes.
        position = dataStart + static_cast<std::size_t>(next - block);
        strings = {references, count};
        return true;
    }

    bool loadTemplates() {
        auto* table = place(kTemplateCount * sizeof(TemplateEntry));
        if (!table) return fail("its templates do not fit the description store");
        // The table is zeroed up front and filled slot by slot as each template is read.
        std::memset(table, 0, kTemplateCount * sizeof(TemplateEntry));
        // One byte is added when the table ends at an odd position.
        if (position % 2 != 0 && !place(1)) return fail("its templates do not fit the description store");
        uint16_t templateCount;
        if (!readWord(templateCount)) return fail("it is cut short before its templates");
        if (templateCount != kTemplateCount) return fail("it does not hold 433 templates");
        for (unsigned i = 0; i < kTemplateCount; ++i) {
            uint8_t header[7];
            if (!read(header, sizeof header)) return fail("it is cut short in its templates");
            // Each template's tag, XORed with kTemplateTagKey, must equal its place, so template 2
            // must carry 2 ^ kTemplateTagKey.
            if (wordAt(header) != (i ^ kTemplateTagKey)) return fail("a template's number does not match its place");
            const uint8_t recordCount = header[2];
            const uint16_t byteLength = wordAt(header + 3);
            // An append copies recordCount whole records, so they must all be there.
            if (byteLength < recordCount * sizeof(FieldRecord)) return fail("a template is shorter than its records");
            uint8_t* records = place(byteLength);
            if (!records) return fail("its templates do not fit the description store");
            std::memset(records, 0, byteLength);
            if (!read(records, byteLength)) return fail("it is cut short in its templates");
            scrambleWords(records, byteLength);
            const TemplateEntry entry{recordCount, reinterpret_cast<const FieldRecord*>(records)};
            // The entry is copied bytewise because the table's position in the store has no set
            // alignment.
            std::memcpy(table + i * sizeof entry, &entry, sizeof entry);
        }
        // The table is published only once all templates have loaded.
        data.templateTable = reinterpret_cast<const TemplateEntry*>(table);
        return true;
    }

    // The reads are sequential, so this order must match the file: header, short names, a skipped
    // block, titles, then templates.
    bool loadAll() {
        uint8_t header[kProtocolHeaderBytes];
        if (!read(header, sizeof header)) return fail("it is cut short in its header");
        for (int i = 0; i < 3; ++i)
            if (wordAt(header + kHeaderWordsAt + 2 * i) != kProtocolHeaderWords[i])
                return fail("its header is not that of a protocol description file");
        uint16_t count, byteLength;  // block 2 is consumed unread
        if (!loadStrings(data.layerShortNames)) return false;
        // The skipped block's count is read but unused; only its byte length matters here.
        if (!readWord(count) || !readWord(byteLength) || !skip(byteLength)) return fail("it is cut short in its layer names");
        return loadStrings(data.layerTitles) && loadTemplates();
    }
};

constexpr uint64_t kBlankWord = 0x2020202020202020ull;
constexpr std::size_t kShownLayerLength = 5;

// This must run after descriptionsLoaded is set, or every name lookup returns null. Each of the
// 256 layers gets eight bytes holding up to five characters of its short name, padded with blanks.
void prepareLayerColumns(DataFiles& data) {
    for (unsigned index = 0; index < 256; ++index) {
        char column[8];
        std::memset(column, ' ', sizeof column);
        const char* name = layerShortName(data, index);
        for (std::size_t i = 0; name && i < kShownLayerLength && name[i] != '\0'; ++i) column[i] = name[i];
        uint64_t word;
        std::memcpy(&word, column, sizeof word);
        // XOR with the blank word turns each padding blank into a zero byte, so a layer with no
        // name gets a column of 0.
        data.layerColumns[index] = word ^ kBlankWord;
    }
}

// Afterwards the name lookups return null and no template table or graph is visible.
void forgetDescriptions(DataFiles& data) {
    for (uint64_t& column : data.layerColumns) column = 0;
    data.descriptionsLoaded = 0;
    data.layerShortNames = {};
    data.layerTitles = {};
    data.templateTable = nullptr;
    data.graph = {};
}

}  // namespace

const char* layerShortName(const DataFiles& data, unsigned layerIndex) {
    return stringAt(data, data.layerShortNames, layerIndex);
}
const char* layerTitle(const DataFiles& data, unsigned layerIndex) { return stringAt(data, data.layerTitles, layerIndex); }

LoadOutcome loadProtocolFile(DataFiles& data, const char* path) {
    // Called first so a failed or refused load never leaves the previous file's descriptions in
    // place.
    forgetDescriptions(data);
    if (!data.descriptionBuffer) return {LoadStatus::corrupt, "there is no store to load it into"};
    LoadOutcome refused;
    std::FILE* file = openDataFile(path, refused);
    if (!file) return refused;
    DescriptionLoad load{file, data};
    const bool loaded = load.loadAll();
    // The graph section, when the file has one, follows the templates; the fixed
    // descriptions stand without it.
    const GraphLoad graph =
        loaded ? loadParseGraph(data.graph, file, data.graphBuffer, graph::kStoreBytes) : GraphLoad::none;
    std::fclose(file);
    if (!loaded) {
        // Cleared again because the failed load may already have set tables that point into the
        // store.
        forgetDescriptions(data);
        return {LoadStatus::corrupt, load.failure};
    }
    data.descriptionsLoaded = 1;
    prepareLayerColumns(data);
    // The templates stand without the graph; the caller learns that its section is bad.
    if (graph == GraphLoad::unsound) return {LoadStatus::corrupt, "its parse graph section is cut short or not sound"};
    return {};
}

}  // namespace netsift
