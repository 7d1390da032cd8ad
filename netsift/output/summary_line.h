// Summary mode: the whole frame as one line, built from the roles that the data files
// give records (source, destination, summary fact), for capture lists a person scans
// before opening a frame.
#pragma once

#include <cstdint>

#include "base/line_text.h"
#include "output/decode_state.h"

namespace netsift {

// Composes the summary of the field list as it stands into line (which the caller has
// sized; a longer summary is cut), showing no byte at or past decodableLength. Returns
// where the innermost protocol it names lies, for the stored line's record.
struct SummaryPlace {
    uint8_t layerIndex = 0;
    int16_t frameOffset = 0;
    uint8_t byteLength = 0;
};
SummaryPlace composeSummary(Decoder& decoder, uint16_t decodableLength, LineText& line);

// Dissects the current frame and stores its one summary line.
void runSummary(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength);

}  // namespace netsift
