// Writing the model back as readable sources (what `netsift-data dump` prints).
#pragma once

#include <string>
#include <vector>

#include "data_model.h"

namespace netsift::data {

std::string protocolSourceText(const ProtocolDescriptions& descriptions);

// One name table as the content of its source file.
std::string nameTableSourceText(const NameTableSource& table);

}  // namespace netsift::data
