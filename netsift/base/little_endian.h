// Little-endian words and the word scrambling of the data files, shared by the library's
// loaders and the data compiler so that both read and write the same bytes.
#pragma once

#include <cstdint>

namespace netsift {

inline uint16_t wordAt(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

inline void putWord(uint8_t* bytes, uint16_t word) {
    bytes[0] = static_cast<uint8_t>(word);
    bytes[1] = static_cast<uint8_t>(word >> 8);
}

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
