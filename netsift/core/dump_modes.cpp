// Modes 1 and 2: the frame's bytes, 16 a line in hexadecimal or 48 a line as characters.
#include "core/dump_modes.h"

#include "core/decode_state.h"
#include "core/frame_access.h"
#include "core/output_lines.h"
#include "core/text_format.h"

namespace netsift {

namespace {
// A hexadecimal line holds 16 bytes at three characters each; a character line holds 48 bytes at
// one character each.
constexpr uint16_t kHexBytesPerLine = 16;
constexpr uint16_t kCharBytesPerLine = 48;

bool isPrintable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

using LineFormatter = void (*)(uint16_t, uint16_t, LineText&);

// Steps through the frame perLine bytes at a time, and the last line takes the rest. For
// frameLength 40 at 16 per line, the lines start at offsets 0, 16 and 32 and hold 16, 16 and 8
// bytes. Every line reuses one scratch buffer, which each formatter clears.
void runDump(uint16_t& lineCount, uint16_t frameLength, uint16_t perLine, LineFormatter format) {
    LineText& line = lineScratch();
    for (uint32_t offset = 0; offset < frameLength; offset += perLine) {
        uint32_t count = frameLength - offset < perLine ? frameLength - offset : perLine;
        format(static_cast<uint16_t>(offset), static_cast<uint16_t>(count), line);
        // A dump cut by the limit is not a lost decode: no marker follows it.
        if (appendLine(line.c_str(), lineCount) != 0) return;
    }
}
}  // namespace

// The offset is written as four decimal digits, then each byte follows as a blank and two
// uppercase hex digits. Offset 16 with bytes 0x0A and 0xFF gives "0016: 0A FF".
void formatHexLine(uint16_t offset, uint16_t count, LineText& destination) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const FrameView frame = currentFrame();
    destination.clear();
    appendSigned(destination, offset, 4, '0');
    destination.push(':');
    for (int i = 0; i < count; ++i) {
        uint8_t byte = frame.at(offset + i);
        const char text[3] = {' ', kDigits[byte >> 4], kDigits[byte & 0x0F]};
        destination.append({text, 3});
    }
}

// Bytes 0x20 to 0x7E appear as themselves and every other byte as '.'. Positions outside the
// captured frame read as 0 and so show as '.'.
void formatCharLine(uint16_t offset, uint16_t count, LineText& destination) {
    const FrameView frame = currentFrame();
    destination.clear();
    appendSigned(destination, offset, 4, '0');
    destination.append(": ");
    for (int i = 0; i < count; ++i) {
        uint8_t byte = frame.at(offset + i);
        destination.push(isPrintable(byte) ? static_cast<char>(byte) : '.');
    }
}

void runHexDump(uint16_t& lineCount, uint16_t frameLength) {
    runDump(lineCount, frameLength, kHexBytesPerLine, formatHexLine);
}

void runCharDump(uint16_t& lineCount, uint16_t frameLength) {
    runDump(lineCount, frameLength, kCharBytesPerLine, formatCharLine);
}

}  // namespace netsift
