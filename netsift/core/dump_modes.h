// The hexadecimal (16 bytes a line) and character (48 bytes a line) dumps of a frame.
#pragma once

#include <cstdint>

#include "core/line_text.h"

namespace netsift {

void formatHexLine(uint16_t offset, uint16_t count, LineText& destination);
void formatCharLine(uint16_t offset, uint16_t count, LineText& destination);

// Dumps the whole current frame; stops quietly at the first refused line.
void runHexDump(uint16_t& lineCount, uint16_t frameLength);
void runCharDump(uint16_t& lineCount, uint16_t frameLength);

}  // namespace netsift
