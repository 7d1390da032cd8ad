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

// Both data files keep each little-endian word of an item as NOT (word XOR the item's
// byte length); an odd last byte stays plain. The step is its own inverse, so writers
// and readers share it.
inline void scrambleWords(uint8_t* data, uint16_t byteLength) {
    for (uint32_t i = 0; i + 1 < byteLength; i += 2) {
        const uint16_t word = static_cast<uint16_t>(data[i] | data[i + 1] << 8);
        const uint16_t flipped = static_cast<uint16_t>(~(word ^ byteLength));
        data[i] = static_cast<uint8_t>(flipped);
        data[i + 1] = static_cast<uint8_t>(flipped >> 8);
    }
}

}  // namespace netsift
