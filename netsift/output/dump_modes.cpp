// Modes 1 and 2: the frame's bytes, 16 a line in hexadecimal or 48 a line as characters.
#include "output/dump_modes.h"

#include <algorithm>
#include <cstring>

#include "output/output_lines.h"

namespace netsift {

namespace {
constexpr uint16_t kHexBytesPerLine = 16;
constexpr uint16_t kCharBytesPerLine = 48;
constexpr std::size_t kOffsetDigits = 5;  // "%04d" of an offset below 65536
constexpr std::size_t kDumpLineMax = kOffsetDigits + 2 + 3 * kCharBytesPerLine;

// Each byte's two hexadecimal digits, and each byte as the character dump shows it.
struct DumpTables {
    char hex[256][2];
    char shown[256];
};
constexpr DumpTables makeTables() {
    DumpTables t{};
    constexpr char digits[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
        t.hex[b][0] = digits[b >> 4];
        t.hex[b][1] = digits[b & 0x0F];
        t.shown[b] = b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
    }
    return t;
}
constexpr DumpTables kTables = makeTables();

// "%04d" of the offset; returns the characters written (4 or 5).
std::size_t writeOffset(char* out, uint32_t offset) {
    std::size_t n = offset >= 10000 ? 5 : 4;
    for (std::size_t i = n; i-- > 0; offset /= 10) out[i] = static_cast<char>('0' + offset % 10);
    return n;
}

std::size_t composeHexLine(const uint8_t* bytes, uint32_t offset, uint32_t count, char* out) {
    std::size_t n = writeOffset(out, offset);
    out[n++] = ':';
    for (uint32_t i = 0; i < count; ++i, n += 3) {
        out[n] = ' ';
        out[n + 1] = kTables.hex[bytes[i]][0];
        out[n + 2] = kTables.hex[bytes[i]][1];
    }
    return n;
}

std::size_t composeCharLine(const uint8_t* bytes, uint32_t offset, uint32_t count, char* out) {
    std::size_t n = writeOffset(out, offset);
    out[n++] = ':';
    out[n++] = ' ';
    for (uint32_t i = 0; i < count; ++i) out[n++] = kTables.shown[bytes[i]];
    return n;
}

using LineComposer = std::size_t (*)(const uint8_t*, uint32_t, uint32_t, char*);

// One pass over the frame: each line is composed from the bytes in place and copied into
// the host's pool once, cut to the width.
void runDump(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength, uint16_t perLine, LineComposer compose) {
    const FrameView frame = decoder.frame();
    if (!frame.contains(0, frameLength)) return;
    char line[kDumpLineMax];
    for (uint32_t offset = 0; offset < frameLength; offset += perLine) {
        const uint32_t count = frameLength - offset < perLine ? frameLength - offset : perLine;
        const std::size_t length = std::min<std::size_t>(compose(frame.bytes + offset, offset, count, line), decoder.state.lineWidth);
        // A dump cut by the limit is not a lost decode: no marker follows it.
        char* stored = reserveLine(decoder, length, lineCount);
        if (!stored) return;
        std::memcpy(stored, line, length);
    }
}
}  // namespace

void runHexDump(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength) {
    runDump(decoder, lineCount, frameLength, kHexBytesPerLine, composeHexLine);
}

void runCharDump(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength) {
    runDump(decoder, lineCount, frameLength, kCharBytesPerLine, composeCharLine);
}

}  // namespace netsift
