// Builds the current frame's field list from its bytes and tells how many of them
// carry protocol data.
#pragma once

#include <cstdint>

namespace netsift {

// Empties and fills FieldList; returns 0 while no descriptions are loaded, else the
// smaller of the decodable length and frameLength.
int dissectFrame(uint16_t& fieldCount, uint16_t frameLength);

}  // namespace netsift
