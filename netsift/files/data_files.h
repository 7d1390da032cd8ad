// What the two data files load: the layer names and templates of PROTOCOL.PTC and the
// name tables of SYSTEM.BIN, inside two stores that the owner of the record provides.
// Written only while loading; read-only afterwards, so any number of decodes on any
// number of threads may read one DataFiles at once.
#pragma once

#include <cstdint>

#include "files/field_record.h"

namespace netsift {

constexpr unsigned kNameTableSlots = 142;

// A table of string references inside the description store; the references sit at any
// byte and are read with memcpy (native pointers, or 4-byte ones in 32-bit builds).
struct StringTable {
    const uint8_t* references = nullptr;
    uint16_t count = 0;
};

struct NameTableSlot {
    uint8_t present;       // 1 when the table is loaded and non-empty
    const uint8_t* table;  // its first byte inside the name store
    uint16_t byteLength;
};

struct DataFiles {
    uint8_t* descriptionBuffer = nullptr;  // kDescriptionBufferSize bytes, or null
    uint8_t* nameBuffer = nullptr;         // kNameBufferSize bytes, or null
    uint8_t descriptionsLoaded = 0;        // 1 once PROTOCOL.PTC was read whole and passed every check
    StringTable layerShortNames;
    StringTable layerTitles;
    const TemplateEntry* templateTable = nullptr;  // kTemplateCount entries inside descriptionBuffer
    NameTableSlot nameDirectory[kNameTableSlots] = {};
};

// How a load went. A failed load names the step in reason (a fixed text).
enum class LoadStatus { loaded, missing, corrupt };
struct LoadOutcome {
    LoadStatus status = LoadStatus::loaded;
    const char* reason = "";
};

// The layer column of a line and the title of a layer banner; null when the file has no
// string for that layer index (or no description is loaded).
const char* layerShortName(const DataFiles& data, unsigned layerIndex);
const char* layerTitle(const DataFiles& data, unsigned layerIndex);

// Reads PROTOCOL.PTC at path into data.descriptionBuffer. A file that fails any check
// leaves no description loaded.
LoadOutcome loadProtocolFile(DataFiles& data, const char* path);

// Reads SYSTEM.BIN at path into data.nameBuffer and fills the directory. A table record
// cut short ends the load, keeping the tables read before it (reported as corrupt).
LoadOutcome loadNameFile(DataFiles& data, const char* path);

}  // namespace netsift
