// SYSTEM.BIN: the numbered name tables, read once at load into NameBuffer by
// loadNameTables and read-only afterwards.
#pragma once

#include <cstdint>

namespace netsift {

constexpr unsigned kNameTableSlots = 142;

struct NameTableSlot {
    uint8_t present;       // 1 when the table is loaded and non-empty
    const uint8_t* table;  // its first byte inside NameBuffer
    uint16_t byteLength;
};

extern NameTableSlot NameTableDirectory[kNameTableSlots];

// Reads PROTOCOL.PTC first, then SYSTEM.BIN.
void loadNameTables();

}  // namespace netsift
