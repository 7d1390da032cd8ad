#include "siftcap/frame_decoder.h"

#include <algorithm>
#include <cstring>

namespace siftcap {

FrameDecoder makeFrameDecoder(DecodePacketFn decodePacket, const RequestSettings& settings) {
    FrameDecoder decoder;
    decoder.decodePacket = decodePacket;
    // The layout rule for the largest line limit, so --max-lines never needs a new buffer.
    decoder.buffer.resize(size_t{kMaxLineLimit} * (sizeof(OutputLine) + settings.lineWidth + 1));
    decoder.lines.reserve(kMaxLineLimit);

    DecodeRequest& request = decoder.request;
    request.bufferSize = static_cast<uint16_t>(std::min<size_t>(decoder.buffer.size(), UINT16_MAX));
    request.showTitles = settings.showTitles;
    request.showSeparators = settings.showSeparators;
    request.showPayload = settings.showPayload;
    request.detailLevel = settings.detailLevel;
    request.mode = settings.mode;
    request.lineWidth = settings.lineWidth;
    request.lineLimit = settings.lineLimit;
    request.lines = decoder.buffer.data();
    return decoder;
}

bool decodeFrame(FrameDecoder& decoder, std::span<const uint8_t> frame) {
    DecodeRequest& request = decoder.request;
    request.frame = frame.data();
    request.frameLength = static_cast<uint16_t>(std::min(frame.size(), kMaxRequestFrame));
    decoder.lines.clear();
    if (decoder.decodePacket(&request) == NETSIFT_REFUSED) return false;

    const uint8_t* base = decoder.buffer.data();
    const size_t lineLimit = request.lineLimit & 0xFF;
    const size_t count = std::min<size_t>(request.lineCount, lineLimit);
    const uint8_t* poolStart = base + lineLimit * sizeof(OutputLine);
    const uint8_t* poolEnd = base + request.bufferSize;
    for (size_t i = 0; i < count; ++i) {
        OutputLine record;
        std::memcpy(&record, base + i * sizeof record, sizeof record);
        DecodedLine line;
        const auto* text = reinterpret_cast<const uint8_t*>(record.text);
        const auto address = reinterpret_cast<uintptr_t>(text);
        // Read a text only inside the pool, and never past its end.
        if (address >= reinterpret_cast<uintptr_t>(poolStart) && address < reinterpret_cast<uintptr_t>(poolEnd)) {
            const void* nul = std::memchr(text, 0, static_cast<size_t>(poolEnd - text));
            const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - text)
                                      : static_cast<size_t>(poolEnd - text);
            line.text = std::string_view(reinterpret_cast<const char*>(text), length);
        }
        line.layerIndex = record.layerIndex;
        line.frameOffset = record.frameOffset;
        line.byteLength = record.byteLength;
        line.valueMask = record.valueMask;
        decoder.lines.push_back(line);
    }
    // Dump lines, and the single empty line of a decode that found nothing to show, carry
    // no position (the library leaves their records' position bytes as they were). In
    // decode mode every other line comes from a field: an empty separator never comes
    // first, so an empty line alone is always the empty decode.
    const bool isDecode = request.mode == NETSIFT_MODE_DECODE;
    const bool onlyEmptyLine = decoder.lines.size() == 1 && decoder.lines.front().text.empty();
    for (auto& line : decoder.lines) line.hasPosition = isDecode && !onlyEmptyLine;
    return true;
}

}  // namespace siftcap
