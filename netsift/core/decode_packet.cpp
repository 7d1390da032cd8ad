// decodePacket: validates a request, sets the decode state and runs the mode.
#include "core/decode_state.h"
#include "core/dump_modes.h"
#include "core/field_walk.h"
#include "core/output_lines.h"
#include "netsift/netsift.h"
#include "platform/message_box.h"

namespace netsift {

namespace {
// Summary sets 0x01 and full sets 0x04. Any other detail level, unknown values included, falls to
// 0x02, so exactly one bit of OptionWord::levelMask is set.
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

// A null pointer or a zero size, width, length or limit in any of these six fields refuses the
// whole request.
bool isServable(const DecodeRequest& request) {
    return request.lines && request.bufferSize && request.frame && request.frameLength &&
           request.lineWidth && request.lineLimit;
}
}  // namespace

// Starts each decode from a clean state: zero lines, bufferFull cleared, and the text cursor
// placed just after the lineLimit output records. This must follow the DecodeState setup, because
// textPoolStart reads lines and lineLimit. An unknown mode stores no lines. The marker is added
// only when decode mode had a line refused.
void runDecode(uint16_t& lineCount, uint16_t frameLength, uint8_t mode) {
    lineCount = 0;
    DecodeState.bufferFull = false;
    DecodeState.textCursor = textPoolStart();
    switch (mode) {
        case NETSIFT_MODE_DECODE: walkFieldList(lineCount, frameLength); break;
        case NETSIFT_MODE_HEX: runHexDump(lineCount, frameLength); break;
        case NETSIFT_MODE_CHARS: runCharDump(lineCount, frameLength); break;
        default: break;
    }
    addMoreMarker(lineCount);
}

}  // namespace netsift

using namespace netsift;

extern "C" NETSIFT_API int NETSIFT_CALL decodePacket(DecodeRequest* request) {
    if (!request) {
        MessageBoxA(nullptr, "call to decodePacket(NULL)", "NETSIFT.DLL", MB_SYSTEMMODAL | MB_ICONERROR);
        return NETSIFT_REFUSED;
    }
    // These are written before the validity check, so a refused request still reports a lineCount
    // of 0.
    request->reservedA = 1;
    request->reservedB = 0;
    request->lineCount = 0;
    if (!isServable(*request)) return NETSIFT_REFUSED;
    // Without its stores (allocation failed at load, or after globalVarsDestroy) the
    // library has nowhere to build a field list: refuse rather than touch a missing store.
    if (!FieldListBuffer) return NETSIFT_REFUSED;

    DecodeState.options = buildOptionWord(*request);
    DecodeState.lineWidth = request->lineWidth;
    // Only the low byte of lineLimit is kept as L, which bounds both the records and where the
    // text pool starts.
    DecodeState.lineLimit = static_cast<uint8_t>(request->lineLimit & 0xFF);
    DecodeState.frame = request->frame;
    DecodeState.frameLengthRef = &request->frameLength;
    DecodeState.lines = static_cast<uint8_t*>(request->lines);
    DecodeState.bufferSize = request->bufferSize;

    // lineCount is passed by reference, so each stored line updates the host's field directly.
    runDecode(request->lineCount, request->frameLength, request->mode);
    return NETSIFT_OK;
}
