// PROTOCOL.PTC: the layer names and the 433 templates, read once at load into
// DescriptionBuffer by loadProtocolFile and read-only afterwards.
#pragma once

#include <cstdint>

namespace netsift {

extern uint8_t descriptionsLoaded;  // 1 once the whole file was read and passed every check

// The layer column of a line and the title of a layer banner; null when the file has no
// string for that layer index.
const char* layerShortName(unsigned layerIndex);
const char* layerTitle(unsigned layerIndex);

uint16_t loadProtocolFile();

}  // namespace netsift
