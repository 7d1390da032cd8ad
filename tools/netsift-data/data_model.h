// What the two data files hold, between the sources and the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/field_record.h"

namespace netsift::data {

// PROTOCOL.PTC: layer short names (string block 1) and titles (block 3) by layer index,
// and the records of the 433 templates.
struct ProtocolDescriptions {
    std::vector<std::string> shortNames;
    std::vector<std::string> titles;
    std::array<std::vector<FieldRecord>, kTemplateCount> templates;
};

struct NameEntry {
    std::array<uint8_t, 6> key{};  // frame byte order; bytes past the key length are 0
    std::string name;
    int line = 0;  // source line, for messages
};

// One table of SYSTEM.BIN.
struct NameTableSource {
    unsigned number = 0;
    std::string name;
    unsigned keyLength = 0;
    std::vector<NameEntry> entries;
    std::string file;  // source file and line of its table directive, for messages
    int line = 0;
};

}  // namespace netsift::data
