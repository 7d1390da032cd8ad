// Loading SYSTEM.BIN into the name store and filling the name table directory, then the
// extension section behind the directory's tables into a store of its own. The tables
// are not interpreted here; the lookups read them.
#include "files/name_file.h"

#include <cstdio>
#include <cstring>

#include "files/data_file_open.h"
#include "files/file_layout.h"
#include "files/name_tree.h"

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

enum class ExtensionLoad { none, loaded, unsound };

// The extension section behind the last table record, read whole into the store and
// taken only when every part of it is sound: its mark and version, every table record
// there and inside the store, each number below 256 and given once, each continued table
// a directory number, and no table empty.
ExtensionLoad readExtensions(NameExtensions& extensions, std::FILE* file, uint8_t* store) {
    using namespace names;
    extensions = {};
    if (!store) return ExtensionLoad::none;
    uint8_t header[kSectionHeaderBytes];
    const std::size_t headerRead = std::fread(header, 1, sizeof header, file);
    if (headerRead == 0) return ExtensionLoad::none;
    if (headerRead != sizeof header || std::memcmp(header, kSectionMark, sizeof kSectionMark) != 0 ||
        wordAt(header + 8) != kSectionVersion)
        return ExtensionLoad::unsound;
    const unsigned tableCount = wordAt(header + 10);
    if (tableCount > kExtensionTables) return ExtensionLoad::unsound;
    NameExtensions loaded;
    for (uint16_t& first : loaded.firstContinuation) first = kNoTable;
    for (uint16_t& next : loaded.nextContinuation) next = kNoTable;
    uint16_t* lastContinuation[kNameTableSlots] = {};
    std::size_t fill = 0;
    for (unsigned t = 0; t < tableCount; ++t) {
        uint8_t tableHeader[kTableHeaderBytes];
        if (!readExactly(file, tableHeader, sizeof tableHeader)) return ExtensionLoad::unsound;
        const unsigned number = wordAt(tableHeader), continues = wordAt(tableHeader + 2);
        const std::size_t byteLength = wordAt(tableHeader + 4);
        if (number >= kExtensionTables || loaded.tables[number].present || byteLength == 0 ||
            (continues != kContinuesNone && continues >= kNameTableSlots) || byteLength > kStoreBytes - fill)
            return ExtensionLoad::unsound;
        uint8_t* table = store + fill;
        if (!readExactly(file, table, byteLength)) return ExtensionLoad::unsound;
        fill += byteLength;
        loaded.tables[number] = {1, table, static_cast<uint16_t>(byteLength)};
        if (continues != kContinuesNone) {
            // In file order, so the compiler decides which continuation is searched first.
            uint16_t*& last = lastContinuation[continues];
            *(last ? last : &loaded.firstContinuation[continues]) = static_cast<uint16_t>(number);
            last = &loaded.nextContinuation[number];
        }
    }
    loaded.loaded = true;
    extensions = loaded;
    return ExtensionLoad::loaded;
}

std::string treeFaultText(const char* kind, unsigned number, const NameTableSlot& slot) {
    if (!slot.present) return {};
    const TreeFault fault = checkNameTree(slot.table, slot.byteLength, storedKeyLength(slot.table, slot.byteLength));
    if (!fault) return {};
    return std::string(kind) + " " + std::to_string(number) + ": " + describeTreeFault(fault);
}

}  // namespace

void forgetNameTables(DataFiles& data) {
    for (auto& slot : data.nameDirectory) slot = {0, nullptr, 0};
    data.nameExtensions = {};
}

LoadOutcome loadNameFile(DataFiles& data, const char* path) {
    forgetNameTables(data);
    LoadOutcome outcome;
    std::FILE* file = openDataFile(path, outcome);
    if (!file) return outcome;
    outcome = {LoadStatus::corrupt, "there is no store to load it into"};
    if (data.nameBuffer) outcome = readTables(data, file);
    // The extension tables follow the last table record: only a file read whole to there
    // can have them.
    if (data.nameBuffer && outcome.status == LoadStatus::loaded &&
        readExtensions(data.nameExtensions, file, data.nameExtensionBuffer) == ExtensionLoad::unsound)
        outcome = {LoadStatus::corrupt, "its name extension section is cut short or not sound"};
    std::fclose(file);
    for (auto& slot : data.nameDirectory)
        if (!slot.present || slot.byteLength == 0) slot = {0, nullptr, 0};
    return outcome;
}

std::string brokenNameTree(const DataFiles& data) {
    for (unsigned number = 0; number < kNameTableSlots; ++number)
        if (std::string fault = treeFaultText("table", number, data.nameDirectory[number]); !fault.empty()) return fault;
    for (unsigned number = 0; number < names::kExtensionTables; ++number)
        if (std::string fault = treeFaultText("extension table", number, data.nameExtensions.tables[number]);
            !fault.empty())
            return fault;
    return {};
}

}  // namespace netsift
