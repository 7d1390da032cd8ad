// What the two data files hold, between the sources and the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/field_record.h"
#include "files/name_extension_format.h"
#include "graph_model.h"

namespace netsift::data {

// PROTOCOL.PTC: layer short names (string block 1) and titles (block 3) by layer index,
// and the records of the 433 templates.
struct ProtocolDescriptions {
    std::vector<std::string> shortNames;
    std::vector<std::string> titles;
    std::array<std::vector<FieldRecord>, kTemplateCount> templates;
    GraphSection graph;  // the section behind the templates
};

struct NameEntry {
    std::array<uint8_t, 6> key{};  // frame byte order; bytes past the key length are 0
    std::string name;
    int line = 0;  // source line, for messages
};

// One table of SYSTEM.BIN: a directory table, or an extension table of the section
// behind them.
struct NameTableSource {
    unsigned number = 0;  // 0-141, or 0-255 for an extension table
    std::string name;
    unsigned keyLength = 0;
    std::vector<NameEntry> entries;
    std::string file;  // source file and line of its table directive, for messages
    int line = 0;
    bool decimalKeys = false;  // keys=decimal: every key is a number, written as one
    bool extension = false;
    unsigned continues = names::kContinuesNone;  // the directory table an extension table continues
    std::string continuesName;                   // as the source names it
};

}  // namespace netsift::data
