// Loading SYSTEM.BIN into NameBuffer and filling the name table directory. The tables
// are not interpreted here; the lookups read them.
#include "names/name_file.h"

#include <cstdio>

#include "core/decode_state.h"
#include "platform/message_box.h"
#include "protocol/protocol_file.h"

namespace netsift {

NameTableSlot NameTableDirectory[kNameTableSlots];

namespace {

constexpr std::size_t kHeaderBytes = 92;
constexpr uint16_t kHeaderFormat = 1;
constexpr uint16_t kHeaderVersion = 520;
constexpr uint16_t kHeaderSignature = 654;

uint16_t wordAt(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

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

// Reads the table records in file order, back to back into NameBuffer. A record cut
// short ends the load; a table with a number past the directory or too large for what
// is left of the buffer is passed over and stays absent, and later tables still load.
void readTables(std::FILE* file) {
    uint8_t header[kHeaderBytes];
    if (!readExactly(file, header, sizeof header)) return;
    if (wordAt(header + 83) != kHeaderFormat || wordAt(header + 85) != kHeaderVersion ||
        wordAt(header + 87) != kHeaderSignature)
        return;
    const unsigned tableCount = header[89];
    std::size_t fill = 0;
    for (unsigned t = 0; t < tableCount; ++t) {
        uint8_t recordHeader[4];
        if (!readExactly(file, recordHeader, sizeof recordHeader)) return;
        const uint16_t tableNumber = wordAt(recordHeader);
        const uint16_t byteLength = wordAt(recordHeader + 2);
        if (tableNumber >= kNameTableSlots || byteLength > kNameBufferSize - fill) {
            if (!skipBytes(file, byteLength)) return;
            continue;
        }
        uint8_t* table = NameBuffer + fill;
        if (!readExactly(file, table, byteLength)) return;
        scrambleWords(table, byteLength);
        NameTableDirectory[tableNumber] = {1, table, byteLength};
        fill += byteLength;
    }
}

}  // namespace

void loadNameTables() {
    loadProtocolFile();
    for (auto& slot : NameTableDirectory) slot = {0, nullptr, 0};
    std::FILE* file = std::fopen("SYSTEM.BIN", "rb");
    if (!file) {
        MessageBoxA(nullptr,
                    "Please make shure that the SYSTEM.BIN file is located on the same directory as the "
                    "NETSIFT.DLL file. Without properly loaded SYSTEM.BIN file protocol decoder abilities are "
                    "decreased.",
                    "NETSIFT.DLL:  error loading file SYSTEM.BIN", MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
    } else {
        if (NameBuffer) readTables(file);
        std::fclose(file);
    }
    // An empty table is no table: lookups only ever see present slots with bytes.
    for (auto& slot : NameTableDirectory)
        if (!slot.present || slot.byteLength == 0) slot = {0, nullptr, 0};
}

}  // namespace netsift
