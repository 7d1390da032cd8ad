// Decode mode: builds the frame's field list and stores the lines it shows.
#pragma once

#include <cstdint>

#include "output/decode_state.h"

namespace netsift {

// Has the dissector build the field list of the current frame, then walks it.
void walkFieldList(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength);

// What the walk does with the elements of a repeated group that follow one that showed
// nothing.
enum class SilentElements : uint8_t {
    counted,    // those that cannot show anything either are counted, not formatted
    formatted,  // every element is formatted: the plain walk that the counting must match
};

// The walk over the field list as it stands, showing no byte at or past decodableLength.
// walkFieldList runs it right after the dissection; tests drive it with lists of their own.
void walkPreparedList(Decoder& decoder, uint16_t& lineCount, uint16_t decodableLength,
                      SilentElements silent = SilentElements::counted);

}  // namespace netsift
