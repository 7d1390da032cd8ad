// Builds name tables in memory, in the node layout the lookups read, and places them in
// the directory slots as the loader would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/name_file.h"

namespace netsift::testing {

struct NameEntry {
    std::vector<uint8_t> key;
    std::string name;
};

// A balanced search tree over entries (any order): format 8 gives 11-byte nodes with
// one-byte links, any other format 13-byte nodes with two-byte links.
std::vector<uint8_t> buildNameTable(std::vector<NameEntry> entries, uint8_t nodeFormat);

// Puts table into slot number (present, start, length); the caller keeps table alive.
void placeTable(DataFiles& files, unsigned number, const std::vector<uint8_t>& table);

// Empties every slot; the fixture calls it around each test.
void clearDirectory(DataFiles& files);

}  // namespace netsift::testing
