// Parsing the protocol sources (layer, template and field lines) into descriptions.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data_model.h"
#include "source_text.h"

namespace netsift::data {

// Table names and numbers of the name table sources, which names= refers to; extension
// table N is kFirstExtensionTable + N.
using TableNumbers = std::map<std::string, unsigned, std::less<>>;

ProtocolDescriptions parseProtocolSources(const std::vector<SourceFile>& sources, const TableNumbers& tables,
                                          Diagnostics& errors);

}  // namespace netsift::data
