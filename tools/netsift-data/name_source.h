// Parsing the name table sources: one table per file, a table line and then entries.
#pragma once

#include <vector>

#include "data_model.h"
#include "source_text.h"

namespace netsift::data {

// Parses every table; tables with the same number or name as an earlier one are
// rejected. The result is ordered by table number.
std::vector<NameTableSource> parseNameSources(const std::vector<SourceFile>& sources, Diagnostics& errors);

// A key written as contiguous hex bytes or bytes separated by ':' or '-'.
bool parseKey(std::string_view text, std::array<uint8_t, 6>& key, unsigned& length);

}  // namespace netsift::data
