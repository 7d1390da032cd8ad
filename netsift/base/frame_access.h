// The one way decode code reads frame bytes. A position outside the captured frame
// (negative, or at or past frameLength) reads as 0, as if the byte were absent; no
// caller indexes the frame directly, so no stage can read past it.
#pragma once

#include <cstdint>


namespace netsift {

struct FrameView {
    const uint8_t* bytes = nullptr;
    int length = 0;

    bool contains(int position, int count = 1) const {
        return position >= 0 && count >= 0 && position <= length && count <= length - position;
    }
    uint8_t at(int position) const { return contains(position) ? bytes[position] : 0; }
    // count bytes from position as one block, checked once; null unless all lie inside.
    const uint8_t* block(int position, int count) const { return contains(position, count) ? bytes + position : nullptr; }
    uint16_t be16(int position) const { return static_cast<uint16_t>(at(position) << 8 | at(position + 1)); }
};

}  // namespace netsift
