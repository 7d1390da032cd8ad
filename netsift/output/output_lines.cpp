// Storing lines into the host's buffer, bounded by the line limit and by bufferSize.
#include "output/output_lines.h"

#include <algorithm>
#include <cstring>


namespace netsift {

namespace {
constexpr std::size_t kRecordSize = sizeof(OutputLine);
constexpr char kMoreMarker[] = " <*there is more*>";
constexpr std::size_t kMarkerColumn = 35;

uint8_t* bufferEnd(const Decoder& decoder) { return decoder.state.lines + decoder.state.bufferSize; }

uint8_t* recordAt(const Decoder& decoder, uint16_t index) { return decoder.state.lines + std::size_t{index} * kRecordSize; }

char* textOfRecord(const Decoder& decoder, uint16_t index) {
    char* text;
    std::memcpy(&text, recordAt(decoder, index) + offsetof(OutputLine, text), sizeof text);
    return text;
}
}  // namespace

uint8_t* textPoolStart(const Decoder& decoder) { return decoder.state.lines + std::size_t{decoder.state.lineLimit} * kRecordSize; }

char* reserveLine(Decoder& decoder, std::size_t length, uint16_t& lineCount, const LinePosition* position) {
    if (lineCount >= decoder.state.lineLimit) return nullptr;

    // A host buffer smaller than the layout needs refuses the line that would not fit,
    // exactly like a line past the limit.
    uint8_t* record = recordAt(decoder, lineCount);
    uint8_t* end = bufferEnd(decoder);
    if (record + kRecordSize > end) return nullptr;
    if (decoder.state.textCursor >= end || length + 1 > static_cast<std::size_t>(end - decoder.state.textCursor)) return nullptr;

    char* stored = reinterpret_cast<char*>(decoder.state.textCursor);
    stored[length] = '\0';
    decoder.state.textCursor += length + 1;

    std::memcpy(record + offsetof(OutputLine, text), &stored, sizeof stored);
    if (position) {
        record[offsetof(OutputLine, layerIndex)] = position->layerIndex;
        std::memcpy(record + offsetof(OutputLine, frameOffset), &position->frameOffset, sizeof(int16_t));
        record[offsetof(OutputLine, byteLength)] = position->byteLength;
        record[offsetof(OutputLine, valueMask)] = position->valueMask;
    }
    ++lineCount;
    return stored;
}

int appendLine(Decoder& decoder, const char* text, uint16_t& lineCount, const LinePosition* position) {
    const std::size_t length = strnlen(text, decoder.state.lineWidth);
    char* stored = reserveLine(decoder, length, lineCount, position);
    if (!stored) return 1;
    std::memcpy(stored, text, length);
    return 0;
}

void addMoreMarker(Decoder& decoder, uint16_t lineCount) {
    if (!decoder.state.bufferFull || lineCount == 0) return;
    char* text = textOfRecord(decoder, static_cast<uint16_t>(lineCount - 1));

    // The marked line obeys the same width as every line: it is composed as the first
    // 35 characters (blank-filled) plus the marker, then cut to W characters and to
    // what remains of the host's buffer. For W of 53 and more nothing is cut.
    std::size_t room = decoder.state.lineWidth;
    std::size_t left = static_cast<std::size_t>(bufferEnd(decoder) - reinterpret_cast<uint8_t*>(text));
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
