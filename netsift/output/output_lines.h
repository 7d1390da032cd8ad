// The host's output buffer: OutputLine records, then the pool of NUL-terminated texts.
// reserveLine is the only writer of lines' records and NULs: field lines are composed at
// the place roomForLine gives, other lines are copied in by appendLine; addMoreMarker
// marks a decode that lost lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "output/decode_state.h"

namespace netsift {

// The part of a FieldRecord that a stored line carries.
struct LinePosition {
    uint8_t layerIndex;
    int16_t frameOffset;
    uint8_t byteLength;
    uint8_t valueMask;
};

// Makes room for a line of length characters (already cut to the width) and its record,
// NUL included: the caller writes the characters where it points. nullptr = refused, as
// appendLine refuses.
char* reserveLine(Decoder& decoder, std::size_t length, uint16_t& lineCount, const LinePosition* position = nullptr);

// Where a line of up to lineWidth characters would be stored, when both it and its record
// are sure to fit (and the width is at least 1): a line composed there is then stored by
// commitLine with its length, and no byte past its text is ever written. nullptr when
// the line might be refused or cut by the buffer's end.
inline char* roomForLine(const Decoder& decoder, uint16_t lineCount) {
    const DecodeStateVars& state = decoder.state;
    if (lineCount >= state.lineLimit || state.lineWidth == 0) return nullptr;
    const uint8_t* end = state.lines + state.bufferSize;
    const std::size_t recordsEnd = (std::size_t{lineCount} + 1) * sizeof(OutputLine);
    if (recordsEnd > state.bufferSize) return nullptr;
    if (state.textCursor >= end || std::size_t{state.lineWidth} + 1 > static_cast<std::size_t>(end - state.textCursor)) return nullptr;
    return reinterpret_cast<char*>(state.textCursor);
}

// Stores the line of length characters composed at roomForLine's place, as reserveLine
// would: its NUL, the cursor past it and its record.
inline void commitLine(Decoder& decoder, std::size_t length, uint16_t& lineCount, const LinePosition& position) {
    char* stored = reinterpret_cast<char*>(decoder.state.textCursor);
    stored[length] = '\0';
    decoder.state.textCursor += length + 1;
    uint8_t* record = decoder.state.lines + std::size_t{lineCount} * sizeof(OutputLine);
    std::memcpy(record + offsetof(OutputLine, text), &stored, sizeof stored);
    record[offsetof(OutputLine, layerIndex)] = position.layerIndex;
    std::memcpy(record + offsetof(OutputLine, frameOffset), &position.frameOffset, sizeof(int16_t));
    record[offsetof(OutputLine, byteLength)] = position.byteLength;
    record[offsetof(OutputLine, valueMask)] = position.valueMask;
    ++lineCount;
}

// 0 = stored; 1 = refused (limit reached, or the record or text would pass bufferSize).
int appendLine(Decoder& decoder, const char* text, uint16_t& lineCount, const LinePosition* position = nullptr);

// Gives the last stored line the " <*there is more*>" marker when bufferFull is set.
void addMoreMarker(Decoder& decoder, uint16_t lineCount);

// Where the text pool begins for the current limit.
uint8_t* textPoolStart(const Decoder& decoder);

}  // namespace netsift
