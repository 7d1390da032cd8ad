// The hexadecimal (16 bytes a line) and character (48 bytes a line) dumps of a frame.
#pragma once

#include <cstdint>

#include "base/frame_access.h"
#include "base/line_text.h"
#include "output/decode_state.h"

namespace netsift {

// Dumps the whole current frame; stops quietly at the first refused line.
void runHexDump(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength);
void runCharDump(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength);

}  // namespace netsift
