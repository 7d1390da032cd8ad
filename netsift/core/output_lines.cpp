// Storing lines into the host's buffer, bounded by the line limit and by bufferSize.
#include "core/output_lines.h"

#include <algorithm>
#include <cstring>

#include "core/decode_state.h"
#include "netsift/netsift.h"

namespace netsift {

char lineScratchBuffer[kLineScratchSize];

LineText& lineScratch() {
    static LineText scratch(lineScratchBuffer, kLineScratchSize);
    return scratch;
}

namespace {
constexpr std::size_t kRecordSize = sizeof(OutputLine);
constexpr char kMoreMarker[] = " <*there is more*>";
constexpr std::size_t kMarkerColumn = 35;

uint8_t* bufferEnd() { return DecodeState.lines + DecodeState.bufferSize; }

uint8_t* recordAt(uint16_t index) { return DecodeState.lines + std::size_t{index} * kRecordSize; }

char* textOfRecord(uint16_t index) {
    char* text;
    std::memcpy(&text, recordAt(index) + offsetof(OutputLine, text), sizeof text);
    return text;
}
}  // namespace

uint8_t* textPoolStart() { return DecodeState.lines + std::size_t{DecodeState.lineLimit} * kRecordSize; }

int appendLine(const char* text, uint16_t& lineCount, const LinePosition* position) {
    if (lineCount >= DecodeState.lineLimit) return 1;

    // A host buffer smaller than the layout needs refuses the line that would not fit,
    // exactly like a line past the limit.
    std::size_t length = strnlen(text, DecodeState.lineWidth);
    uint8_t* record = recordAt(lineCount);
    uint8_t* end = bufferEnd();
    if (record + kRecordSize > end) return 1;
    if (DecodeState.textCursor >= end || length + 1 > static_cast<std::size_t>(end - DecodeState.textCursor)) return 1;

    char* stored = reinterpret_cast<char*>(DecodeState.textCursor);
    std::memcpy(stored, text, length);
    stored[length] = '\0';
    DecodeState.textCursor += length + 1;

    std::memcpy(record + offsetof(OutputLine, text), &stored, sizeof stored);
    if (position) {
        record[offsetof(OutputLine, layerIndex)] = position->layerIndex;
        std::memcpy(record + offsetof(OutputLine, frameOffset), &position->frameOffset, sizeof(int16_t));
        record[offsetof(OutputLine, byteLength)] = position->byteLength;
        record[offsetof(OutputLine, valueMask)] = position->valueMask;
    }
    ++lineCount;
    return 0;
}

void addMoreMarker(uint16_t lineCount) {
    if (!DecodeState.bufferFull || lineCount == 0) return;
    char* text = textOfRecord(static_cast<uint16_t>(lineCount - 1));

    // The marked line obeys the same width as every line: it is composed as the first
    // 35 characters (blank-filled) plus the marker, then cut to W characters and to
    // what remains of the host's buffer. For W of 53 and more nothing is cut.
    std::size_t room = DecodeState.lineWidth;
    std::size_t left = static_cast<std::size_t>(bufferEnd() - reinterpret_cast<uint8_t*>(text));
    if (left == 0) return;
    if (room > left - 1) room = left - 1;

    char composed[kMarkerColumn + sizeof kMoreMarker];
    std::size_t length = strnlen(text, kMarkerColumn);
    std::memcpy(composed, text, length);
    std::memset(composed + length, ' ', kMarkerColumn - length);
    std::memcpy(composed + kMarkerColumn, kMoreMarker, sizeof kMoreMarker);
    std::size_t kept = std::min(kMarkerColumn + sizeof kMoreMarker - 1, room);
    // The last line's text is the end of the pool, so growing it stays inside the
    // room that the line's width and the host's buffer give it.
    std::memcpy(text, composed, kept);
    text[kept] = '\0';
}

}  // namespace netsift
