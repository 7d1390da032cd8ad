// Library-wide state of the decode in progress and the three work stores.
// Written by decodePacket at the start of every valid request (DecodeState) and by
// globalVarsInit / globalVarsDestroy (the stores); read by every decode stage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "netsift/netsift.h"

namespace netsift {

// Bits of the 16-bit option word built from a request's switches and detail level.
namespace OptionWord {
constexpr uint16_t levelMask = 0x07;   // exactly one of 0x01, 0x02, 0x04: the visibility mask
constexpr uint16_t titles = 0x08;      // layer banners
constexpr uint16_t separators = 0x10;  // blank lines before layers, separator fields, lead lines
constexpr uint16_t payload = 0x20;     // the trailing payload record is shown
}  // namespace OptionWord

struct DecodeStateVars {
    const uint8_t* frame = nullptr;            // the request's frame
    const uint16_t* frameLengthRef = nullptr;  // the request's frameLength field
    uint16_t options = 0;                      // the OptionWord
    uint8_t lineWidth = 0;                     // W
    uint8_t lineLimit = 0;                     // L, the low byte of lineLimit
    uint8_t* lines = nullptr;                  // the host's output buffer
    uint16_t bufferSize = 0;                   // its size: no byte at or past it is written
    uint8_t* textCursor = nullptr;             // next free byte of the text pool
    bool bufferFull = false;                   // decode mode had a line refused
};

extern DecodeStateVars DecodeState;

constexpr std::size_t kDescriptionBufferSize = 100000;
constexpr std::size_t kNameBufferSize = 100000;
constexpr std::size_t kFieldListBufferSize = 50000;

// The stores live from globalVarsInit to globalVarsDestroy; null while absent.
extern uint8_t* DescriptionBuffer;
extern uint8_t* NameBuffer;
extern uint8_t* FieldListBuffer;

// How the stores are obtained; tests swap it to exercise allocation failure.
using StoreAllocator = void* (*)(std::size_t);
using StoreReleaser = void (*)(void*);
void setStoreAllocator(StoreAllocator allocate, StoreReleaser release);

// Runs the requested mode over the current DecodeState (called by decodePacket only).
void runDecode(uint16_t& lineCount, uint16_t frameLength, uint8_t mode);

}  // namespace netsift
