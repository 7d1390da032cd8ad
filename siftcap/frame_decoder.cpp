#include "siftcap/frame_decoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "siftcap/link_types.h"

namespace siftcap {

namespace {
// A field's line is composed in fixed columns: the layer's short name in 5, a blank, the
// field's name in 14, a blank, then the value. Nothing else fills both blanks and starts
// the name column with a character: a banner has asterisks (or, around a title too long
// for them, blanks) where the name would be, a layer's separator line holds only the
// layer column, a blank line nothing, and a line of a field kind without a rendering of
// its own starts with a blank.
constexpr size_t kLayerWidth = 5;
constexpr size_t kNameColumn = kLayerWidth + 1;
constexpr size_t kNameWidth = 14;
constexpr size_t kValueColumn = kNameColumn + kNameWidth + 1;
// The library marks the last line of a decode that lost lines: its first 35 characters,
// blank-filled, then the marker.
constexpr std::string_view kMoreMarker = " <*there is more*>";
constexpr size_t kMarkerColumn = 35;

void splitFieldLine(DecodedLine& line, bool lastLine) {
    const std::string_view text = line.text;
    if (text.size() < kValueColumn || text[0] == ' ' || text[kLayerWidth] != ' ' || text[kNameColumn] == ' ' ||
        text[kNameColumn] == '*' || text[kValueColumn - 1] != ' ')
        return;
    line.isField = true;
    line.field = text.substr(kNameColumn, kNameWidth);
    while (!line.field.empty() && line.field.back() == ' ') line.field.remove_suffix(1);
    line.value = text.substr(kValueColumn);
    if (lastLine && text.size() == kMarkerColumn + kMoreMarker.size() && text.substr(kMarkerColumn) == kMoreMarker) {
        // What the marker left of the value, without the blanks that filled it out.
        line.value = text.substr(kValueColumn, kMarkerColumn - kValueColumn);
        while (!line.value.empty() && line.value.back() == ' ') line.value.remove_suffix(1);
    }
}
}  // namespace

FrameDecoder::FrameDecoder(FrameDecoder&& other) noexcept { *this = std::move(other); }

FrameDecoder& FrameDecoder::operator=(FrameDecoder&& other) noexcept {
    if (this != &other) {
        netsift_close(session);
        session = std::exchange(other.session, nullptr);
        request = other.request;
        buffer = std::move(other.buffer);
        lines = std::move(other.lines);
        note = std::move(other.note);
        request.lines = buffer.data();  // a moved vector keeps its storage
    }
    return *this;
}

FrameDecoder::~FrameDecoder() { netsift_close(session); }

FrameDecoder makeFrameDecoder(const std::string& dataDir, const RequestSettings& settings, std::string& error) {
    FrameDecoder decoder;
    char errbuf[NETSIFT_ERRBUF_SIZE] = "";
    decoder.session = netsift_open(dataDir.c_str(), errbuf);
    if (!decoder.session) {
        error = errbuf;
        return decoder;
    }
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

namespace {
// Reads the request's lines out of the buffer into decoder.lines, never past the pool.
void collectLines(FrameDecoder& decoder) {
    const DecodeRequest& request = decoder.request;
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
}

bool isDump(uint8_t mode) { return mode == NETSIFT_MODE_HEX || mode == NETSIFT_MODE_CHARS; }

// A frame of a link type the library has no description for: the note, then (in decode
// mode) its bytes as the hex dump, within the line limit; a summary is the note alone.
DecodeOutcome showAsData(FrameDecoder& decoder, int linkType) {
    DecodeRequest& request = decoder.request;
    const uint8_t mode = request.mode;
    const uint16_t lineLimit = request.lineLimit;
    if (mode == NETSIFT_MODE_DECODE && lineLimit > 1) {
        request.mode = NETSIFT_MODE_HEX;
        request.lineLimit = static_cast<uint16_t>(lineLimit - 1);
        const int served = netsift_decode(decoder.session, &request);
        if (served != NETSIFT_REFUSED) collectLines(decoder);
        request.mode = mode;
        request.lineLimit = lineLimit;
        if (served == NETSIFT_REFUSED) return DecodeOutcome::kRefused;
    }
    composeUndecodedNote(linkType, decoder.note);
    if (decoder.note.size() > request.lineWidth) decoder.note.resize(request.lineWidth);
    DecodedLine note;
    note.text = decoder.note;
    decoder.lines.insert(decoder.lines.begin(), note);
    return DecodeOutcome::kShownAsData;
}
}  // namespace

DecodeOutcome decodeFrame(FrameDecoder& decoder, std::span<const uint8_t> frame, int linkType) {
    DecodeRequest& request = decoder.request;
    request.frame = frame.data();
    request.frameLength = static_cast<uint16_t>(std::min(frame.size(), kMaxRequestFrame));
    decoder.lines.clear();
    // A dump shows bytes whatever their link, so it needs no description of the link.
    if (isDump(request.mode)) {
        if (netsift_decode(decoder.session, &request) == NETSIFT_REFUSED) return DecodeOutcome::kRefused;
        collectLines(decoder);
        return DecodeOutcome::kDecoded;
    }
    if (netsift_decode_link(decoder.session, &request, linkType) == NETSIFT_REFUSED) {
        // Every request siftcap makes is well formed, so the library refuses only a link
        // type it has no description for; Ethernet it always has.
        if (linkType == NETSIFT_LINKTYPE_ETHERNET) return DecodeOutcome::kRefused;
        return showAsData(decoder, linkType);
    }
    collectLines(decoder);

    // The single empty line of a decode that found nothing to show carries no position
    // (the library leaves its record's position bytes as they were). In decode mode every
    // other line comes from a field: an empty separator never comes first, so an empty
    // line alone is always the empty decode. A summary line always names the protocol it
    // ends with.
    const bool isDecode = request.mode == NETSIFT_MODE_DECODE;
    const bool onlyEmptyLine = decoder.lines.size() == 1 && decoder.lines.front().text.empty();
    for (auto& line : decoder.lines) line.hasPosition = !(isDecode && onlyEmptyLine);
    if (isDecode)
        for (size_t i = 0; i < decoder.lines.size(); ++i) splitFieldLine(decoder.lines[i], i + 1 == decoder.lines.size());
    return DecodeOutcome::kDecoded;
}

}  // namespace siftcap
