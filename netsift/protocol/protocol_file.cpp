// Loading PROTOCOL.PTC into DescriptionBuffer: the layer short names, the layer titles
// and the 433 templates, laid out as the field-list code expects them.
#include "protocol/protocol_file.h"

#include <cstdio>
#include <cstring>

#include "core/decode_state.h"
#include "platform/message_box.h"
#include "protocol/field_record.h"
#include "protocol/parse_graph.h"

namespace netsift {

uint8_t descriptionsLoaded = 0;

namespace {

constexpr std::size_t kHeaderBytes = 111;
constexpr uint16_t kHeaderFormat = 1;
constexpr uint16_t kHeaderVersion = 0x0401;
constexpr uint16_t kHeaderSignature = 0x49B1;
constexpr uint16_t kTemplateTagKey = 0x0401;

// A table of string references inside DescriptionBuffer; the references sit at any byte
// position, so they are read with memcpy.
struct StringTable {
    const uint8_t* references = nullptr;
    uint16_t count = 0;
};
StringTable layerShortNames;
StringTable layerTitles;

const char* stringAt(const StringTable& strings, unsigned index) {
    if (!descriptionsLoaded || index >= strings.count) return nullptr;
    const char* text;
    std::memcpy(&text, strings.references + index * sizeof text, sizeof text);
    return text;
}

uint16_t wordAt(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// The file and the fill position in DescriptionBuffer. Every read must deliver all its
// bytes and every placement must fit into the store, or the load fails.
struct DescriptionLoad {
    std::FILE* file;
    std::size_t position = 0;

    bool read(void* into, std::size_t count) { return count == 0 || std::fread(into, 1, count, file) == count; }
    bool readWord(uint16_t& word) {
        uint8_t bytes[2];
        if (!read(bytes, 2)) return false;
        word = wordAt(bytes);
        return true;
    }
    uint8_t* place(std::size_t count) {
        if (count > kDescriptionBufferSize - position) return nullptr;
        uint8_t* start = DescriptionBuffer + position;
        position += count;
        return start;
    }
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
        if (!readWord(count) || !readWord(byteLength)) return false;
        uint8_t* references = place(std::size_t{count} * sizeof(const char*));
        const std::size_t dataStart = position;
        uint8_t* data = place(byteLength);
        if (!references || !data || !read(data, byteLength)) return false;
        scrambleWords(data, byteLength);
        const uint8_t* next = data;
        const uint8_t* const end = data + byteLength;
        for (uint16_t k = 0; k < count; ++k) {
            const auto* terminator = static_cast<const uint8_t*>(std::memchr(next, 0, static_cast<std::size_t>(end - next)));
            if (!terminator) return false;  // fewer strings than the block announces
            const char* text = reinterpret_cast<const char*>(next);
            std::memcpy(references + k * sizeof text, &text, sizeof text);
            next = terminator + 1;
        }
        position = dataStart + static_cast<std::size_t>(next - data);
        strings = {references, count};
        return true;
    }

    bool loadTemplates() {
        auto* table = place(kTemplateCount * sizeof(TemplateEntry));
        if (!table) return false;
        std::memset(table, 0, kTemplateCount * sizeof(TemplateEntry));
        if (position % 2 != 0 && !place(1)) return false;
        uint16_t templateCount;
        if (!readWord(templateCount) || templateCount != kTemplateCount) return false;
        for (unsigned i = 0; i < kTemplateCount; ++i) {
            uint8_t header[7];
            if (!read(header, sizeof header) || wordAt(header) != (i ^ kTemplateTagKey)) return false;
            const uint8_t recordCount = header[2];
            const uint16_t byteLength = wordAt(header + 3);
            // An append copies recordCount whole records, so they must all be there.
            if (byteLength < recordCount * sizeof(FieldRecord)) return false;
            uint8_t* data = place(byteLength);
            if (!data) return false;
            std::memset(data, 0, byteLength);
            if (!read(data, byteLength)) return false;
            scrambleWords(data, byteLength);
            const TemplateEntry entry{recordCount, reinterpret_cast<const FieldRecord*>(data)};
            std::memcpy(table + i * sizeof entry, &entry, sizeof entry);
        }
        TemplateTable = reinterpret_cast<TemplateEntry*>(table);
        return true;
    }

    bool loadAll() {
        uint8_t header[kHeaderBytes];
        if (!read(header, sizeof header)) return false;
        if (wordAt(header + 83) != kHeaderFormat || wordAt(header + 85) != kHeaderVersion ||
            wordAt(header + 87) != kHeaderSignature)
            return false;
        uint16_t count, byteLength;  // block 2 is consumed unread
        return loadStrings(layerShortNames) && readWord(count) && readWord(byteLength) && skip(byteLength) &&
               loadStrings(layerTitles) && loadTemplates();
    }
};

void forgetDescriptions() {
    descriptionsLoaded = 0;
    layerShortNames = {};
    layerTitles = {};
    TemplateTable = nullptr;
    forgetParseGraph();
}

}  // namespace

const char* layerShortName(unsigned layerIndex) { return stringAt(layerShortNames, layerIndex); }
const char* layerTitle(unsigned layerIndex) { return stringAt(layerTitles, layerIndex); }

uint16_t loadProtocolFile() {
    forgetDescriptions();
    if (!DescriptionBuffer) return 0;
    std::FILE* file = std::fopen("PROTOCOL.PTC", "rb");
    if (!file) {
        MessageBoxA(nullptr,
                    "Please make shure that the PROTOCOL.PTC file is located on the same directory as the "
                    "NETSIFT.DLL file. Without properly loaded PROTOCOL.PTC protocol decoder won't be functional.",
                    "NETSFT.DLL:  error loading file PROTOCOL.PTC", MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
        return 0;
    }
    DescriptionLoad load{file};
    const bool loaded = load.loadAll();
    // The graph section, when the file has one, follows the templates; the fixed
    // descriptions stand without it.
    if (loaded) loadParseGraph(file, DescriptionBuffer + load.position, kDescriptionBufferSize - load.position);
    std::fclose(file);
    if (!loaded) {
        forgetDescriptions();
        return 0;
    }
    descriptionsLoaded = 1;
    return 1;
}

}  // namespace netsift
