// Loading SYSTEM.BIN into the name store and filling the name table directory. The
// tables are not interpreted here; the lookups read them.
#include "files/name_file.h"

#include <cstdio>

#include "files/file_layout.h"

namespace netsift {

namespace {

bool readExactly(std::FILE* file, void* into, std::size_t count) {
    return count == 0 || std::fread(into, 1, count, file) == count;
}

bool skipBytes(std::FILE* file, std::size_t count) {
    uint8_t scratch[256];
    for (std::size_t chunk; count > 0; count -= chunk) {
        chunk = count < sizeof scratch ? count : sizeof scratch;
        if (!readExactly(file, scratch, chunk)) return false;
    }
    return true;
}

// Reads the table records in file order, back to back into the name store. A record cut
// short ends the load; the tables read before it stay. A table numbered past the
// directory, or one that would overflow the store, is skipped and stays absent.
LoadOutcome readTables(DataFiles& data, std::FILE* file) {
    uint8_t header[kNameHeaderBytes];
    if (!readExactly(file, header, sizeof header)) return {LoadStatus::corrupt, "it is cut short in its header"};
    for (int i = 0; i < 3; ++i)
        if (wordAt(header + kHeaderWordsAt + 2 * i) != kNameHeaderWords[i])
            return {LoadStatus::corrupt, "its header is not that of a name table file"};
    const unsigned tableCount = header[kNameTableCountAt];
    LoadOutcome outcome;
    std::size_t fill = 0;
    for (unsigned t = 0; t < tableCount; ++t) {
        uint8_t recordHeader[4];
        if (!readExactly(file, recordHeader, sizeof recordHeader)) return {LoadStatus::corrupt, "it is cut short in a table"};
        const uint16_t tableNumber = wordAt(recordHeader);
        const uint16_t byteLength = wordAt(recordHeader + 2);
        if (tableNumber >= kNameTableSlots || byteLength > kNameBufferSize - fill) {
            outcome = {LoadStatus::corrupt, tableNumber >= kNameTableSlots ? "a table is numbered 142 or more"
                                                                           : "its tables do not fit the name store"};
            if (!skipBytes(file, byteLength)) return {LoadStatus::corrupt, "it is cut short in a table"};
            continue;
        }
        uint8_t* table = data.nameBuffer + fill;
        if (!readExactly(file, table, byteLength)) return {LoadStatus::corrupt, "it is cut short in a table"};
        scrambleWords(table, byteLength);
        data.nameDirectory[tableNumber] = {1, table, byteLength};
        fill += byteLength;
    }
    return outcome;
}

}  // namespace

LoadOutcome loadNameFile(DataFiles& data, const char* path) {
    for (auto& slot : data.nameDirectory) slot = {0, nullptr, 0};
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return {LoadStatus::missing, "it cannot be opened"};
    LoadOutcome outcome{LoadStatus::corrupt, "there is no store to load it into"};
    if (data.nameBuffer) outcome = readTables(data, file);
    std::fclose(file);
    for (auto& slot : data.nameDirectory)
        if (!slot.present || slot.byteLength == 0) slot = {0, nullptr, 0};
    return outcome;
}

}  // namespace netsift
