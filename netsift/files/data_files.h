// What the two data files load: the layer names and templates of PROTOCOL.PTC and the
// name tables of SYSTEM.BIN, inside stores that the owner of the record provides.
// Written only while loading; read-only afterwards, so any number of decodes on any
// number of threads may read one DataFiles at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/field_record.h"
#include "files/name_extension_format.h"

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

// The parse graph section as loaded: pointers into the graph store, checked at
// load (every state, edge and template number in range, every template's records inside
// the section); no states when the file has no sound section.
struct LoadedGraph {
    const uint8_t* states = nullptr;
    const uint8_t* edges = nullptr;
    const uint8_t* entries = nullptr;
    const uint8_t* templates = nullptr;  // templateCount slots: u16 record count, u16 first record
    const uint8_t* records = nullptr;    // recordCount field records
    uint16_t stateCount = 0;
    uint16_t edgeCount = 0;
    uint16_t entryCount = 0;
    uint16_t templateCount = 0;  // the graph's templates, numbered from kTemplateCount on
    uint16_t recordCount = 0;
};

// The name extension section as loaded: its tables inside the name extension store,
// each one's tree checked at load (see name_tree.h). A directory table's continuations
// are chained: firstContinuation[slot], then nextContinuation[table] until kNoTable.
struct NameExtensions {
    bool loaded = false;  // the file has a sound section: records may name its tables
    NameTableSlot tables[names::kExtensionTables] = {};
    uint16_t firstContinuation[kNameTableSlots] = {};
    uint16_t nextContinuation[names::kExtensionTables] = {};
};

// The records of graph template templateNumber (kTemplateCount or above): false when the
// graph has no such template.
bool graphTemplate(const LoadedGraph& graph, unsigned templateNumber, TemplateEntry& entry);

struct DataFiles {
    uint8_t* descriptionBuffer = nullptr;  // kDescriptionBufferSize bytes, or null
    uint8_t* nameBuffer = nullptr;         // kNameBufferSize bytes, or null
    uint8_t* graphBuffer = nullptr;        // graph::kStoreBytes bytes, or null: no graph is loaded
    uint8_t* nameExtensionBuffer = nullptr;  // names::kStoreBytes bytes, or null: no extension tables
    uint8_t descriptionsLoaded = 0;        // 1 once PROTOCOL.PTC was read whole and passed every check
    StringTable layerShortNames;
    StringTable layerTitles;
    const TemplateEntry* templateTable = nullptr;  // kTemplateCount entries inside descriptionBuffer
    NameTableSlot nameDirectory[kNameTableSlots] = {};
    NameExtensions nameExtensions;  // the extension tables behind the directory's, when the file has them
    LoadedGraph graph;  // the parse graph behind the templates, when the file has one
    // Each layer index's column as lines show it (five characters of the short name, then
    // blanks to six), prepared when the descriptions load so that a line copies it. Kept
    // XORed with blanks: a store never prepared reads as blank columns.
    uint64_t layerColumns[256] = {};
};

// How a load went. A failed load names the step in reason (a fixed text).
enum class LoadStatus { loaded, missing, corrupt };
struct LoadOutcome {
    LoadStatus status = LoadStatus::loaded;
    const char* reason = "";
    int systemError = 0;  // errno of a file that could not be opened, else 0
};

// The layer column of a line and the title of a layer banner; null when the file has no
// string for that layer index (or no description is loaded).
const char* layerShortName(const DataFiles& data, unsigned layerIndex);
const char* layerTitle(const DataFiles& data, unsigned layerIndex);
// The six characters of layerShortName's column (blank when there is none), as prepared
// at load; the two bytes after them are blanks too.
inline uint64_t layerColumnWord(const DataFiles& data, uint8_t layerIndex) {
    constexpr uint64_t kBlankWord = 0x2020202020202020ull;
    return (data.descriptionsLoaded ? data.layerColumns[layerIndex] : 0) ^ kBlankWord;
}

// Reads PROTOCOL.PTC at path into data.descriptionBuffer, its parse graph section into
// data.graphBuffer. A file that fails any check leaves no description loaded; one whose
// templates load but whose parse graph section is bad keeps the templates without the
// graph and is reported as corrupt.
LoadOutcome loadProtocolFile(DataFiles& data, const char* path);

// Reads the graph section that may follow the templates from the file's current position
// into store (at most room bytes). A file that ends with its templates has none; a
// section that is cut, does not fit or is not sound is ignored whole (graph stays empty).
enum class GraphLoad { none, loaded, unsound };
GraphLoad loadParseGraph(LoadedGraph& graph, std::FILE* file, uint8_t* store, std::size_t room);

// Reads SYSTEM.BIN at path into data.nameBuffer and fills the directory, then reads the
// extension section that may follow into data.nameExtensionBuffer. A table record cut
// short ends the load, keeping the tables read before it (reported as corrupt); an
// extension section that is cut, does not fit or is not sound is ignored whole, the
// directory's tables staying (reported as corrupt too).
LoadOutcome loadNameFile(DataFiles& data, const char* path);

// Forgets the loaded name tables, directory and extensions alike.
void forgetNameTables(DataFiles& data);

// The first name table whose tree is broken, as "table 5: node 12 lies outside the
// table" or "extension table 3: ...", or an empty text when every tree is sound.
std::string brokenNameTree(const DataFiles& data);

}  // namespace netsift
