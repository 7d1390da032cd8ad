// Decode mode. Until the field list can be built from the protocol descriptions,
// every frame decodes to the single empty line of a decode with nothing to show.
#include "core/field_walk.h"

#include "core/output_lines.h"

namespace netsift {

void walkFieldList(uint16_t& lineCount, uint16_t /*frameLength*/) {
    if (lineCount == 0) appendLine("", lineCount);
}

}  // namespace netsift
