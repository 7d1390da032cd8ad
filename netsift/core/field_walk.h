// Decode mode: builds the frame's field list and stores the lines it shows.
#pragma once

#include <cstdint>

namespace netsift {

void walkFieldList(uint16_t& lineCount, uint16_t frameLength);

}  // namespace netsift
