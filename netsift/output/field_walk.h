// Decode mode: builds the frame's field list and stores the lines it shows.
#pragma once

#include <cstdint>

#include "output/decode_state.h"

namespace netsift {

// Has the dissector build the field list of the current frame, then walks it.
void walkFieldList(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength);

// The walk over the field list as it stands, showing no byte at or past decodableLength.
// walkFieldList runs it right after the dissection; tests drive it with lists of their own.
void walkPreparedList(Decoder& decoder, uint16_t& lineCount, uint16_t decodableLength);

}  // namespace netsift
