// Modes 1 and 2: the frame's bytes, 16 a line in hexadecimal or 48 a line as characters.
#include "output/dump_modes.h"

#include "output/output_lines.h"
#include "base/text_format.h"

namespace netsift {

namespace {
constexpr uint16_t kHexBytesPerLine = 16;
constexpr uint16_t kCharBytesPerLine = 48;

bool isPrintable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

using LineFormatter = void (*)(FrameView, uint16_t, uint16_t, LineText&);

void runDump(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength, uint16_t perLine, LineFormatter format) {
    LineText& line = decoder.scratch;
    const FrameView frame = decoder.frame();
    for (uint32_t offset = 0; offset < frameLength; offset += perLine) {
        uint32_t count = frameLength - offset < perLine ? frameLength - offset : perLine;
        format(frame, static_cast<uint16_t>(offset), static_cast<uint16_t>(count), line);
        // A dump cut by the limit is not a lost decode: no marker follows it.
        if (appendLine(decoder, line.c_str(), lineCount) != 0) return;
    }
}
}  // namespace

void formatHexLine(FrameView frame, uint16_t offset, uint16_t count, LineText& destination) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    destination.clear();
    appendSigned(destination, offset, 4, '0');
    destination.push(':');
    for (int i = 0; i < count; ++i) {
        uint8_t byte = frame.at(offset + i);
        const char text[3] = {' ', kDigits[byte >> 4], kDigits[byte & 0x0F]};
        destination.append({text, 3});
    }
}

void formatCharLine(FrameView frame, uint16_t offset, uint16_t count, LineText& destination) {
    destination.clear();
    appendSigned(destination, offset, 4, '0');
    destination.append(": ");
    for (int i = 0; i < count; ++i) {
        uint8_t byte = frame.at(offset + i);
        destination.push(isPrintable(byte) ? static_cast<char>(byte) : '.');
    }
}

void runHexDump(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength) {
    runDump(decoder, lineCount, frameLength, kHexBytesPerLine, formatHexLine);
}

void runCharDump(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength) {
    runDump(decoder, lineCount, frameLength, kCharBytesPerLine, formatCharLine);
}

}  // namespace netsift
