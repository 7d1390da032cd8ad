// Serving one request: validation, the decode state, then the requested mode.
#include "output/decode_state.h"
#include "output/dump_modes.h"
#include "output/field_walk.h"
#include "output/output_lines.h"
#include "output/summary_line.h"

namespace netsift {

namespace {
// Any detail level other than summary or full falls to the 0x02 level bit.
uint16_t buildOptionWord(const DecodeRequest& request) {
    uint16_t word = 0;
    if (request.showPayload) word |= OptionWord::payload;
    if (request.showTitles) word |= OptionWord::titles;
    if (request.showSeparators) word |= OptionWord::separators;
    switch (request.detailLevel) {
        case NETSIFT_DETAIL_SUMMARY: word |= 0x01; break;
        case NETSIFT_DETAIL_FULL: word |= 0x04; break;
        default: word |= 0x02; break;
    }
    return word;
}

// A null pointer or a zero size, length, width or limit refuses the request.
bool isServable(const DecodeRequest& request) {
    return request.lines && request.bufferSize && request.frame && request.frameLength &&
           request.lineWidth && request.lineLimit;
}
}  // namespace

// Each run starts from empty output: it resets the counts and the full flag, and puts the text
// cursor just past lineLimit records, so lineLimit must be set first. Summary mode stores nothing
// unless modes is session, and an unknown mode stores no line. addMoreMarker acts only if a mode
// set bufferFull.
void runDecode(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength, uint8_t mode, ModeSet modes) {
    lineCount = 0;
    decoder.state.bufferFull = false;
    decoder.state.fieldsFormatted = 0;
    decoder.state.textCursor = textPoolStart(decoder);
    switch (mode) {
        case NETSIFT_MODE_DECODE: walkFieldList(decoder, lineCount, frameLength); break;
        case NETSIFT_MODE_HEX: runHexDump(decoder, lineCount, frameLength); break;
        case NETSIFT_MODE_CHARS: runCharDump(decoder, lineCount, frameLength); break;
        case NETSIFT_MODE_SUMMARY:
            if (modes == ModeSet::session) runSummary(decoder, lineCount, frameLength);
            break;
        default: break;
    }
    addMoreMarker(decoder, lineCount);
}

int serveRequest(Decoder& decoder, DecodeRequest& request, int linkType, ModeSet modes) {
    // These are written before validation, so a refused request also reports zero lines.
    request.reservedA = 1;
    request.reservedB = 0;
    request.lineCount = 0;
    if (!isServable(request)) return NETSIFT_REFUSED;
    // Without its field-list store (allocation failed at load, or after the stores were
    // freed) the decoder has nowhere to build a field list: refuse rather than touch it.
    if (!decoder.fields.records) return NETSIFT_REFUSED;

    DecodeStateVars& state = decoder.state;
    state.options = buildOptionWord(request);
    state.lineWidth = request.lineWidth;
    // Only the low byte is kept: a limit of 300 becomes 44 lines.
    state.lineLimit = static_cast<uint8_t>(request.lineLimit & 0xFF);
    state.frame = request.frame;
    // The decoder keeps the address of the request's frame length, not a copy.
    state.frameLengthRef = &request.frameLength;
    state.lines = static_cast<uint8_t*>(request.lines);
    state.bufferSize = request.bufferSize;
    state.linkType = linkType;
    // The field list gets the same word; runSummary raises its level only while it dissects.
    decoder.fields.options = state.options;

    // OK is returned even when lines were refused; lineCount and the marker show it.
    runDecode(decoder, request.lineCount, request.frameLength, request.mode, modes);
    return NETSIFT_OK;
}

}  // namespace netsift
