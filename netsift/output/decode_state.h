// Everything one decode writes: the request's settings, the position in the host's
// buffer, the field list, the line scratch and the composed address name. A Decoder
// belongs to one session (or to the process-wide state of the fixed exports) and serves
// one request at a time; it only reads the data files it points at.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/frame_access.h"
#include "base/line_text.h"
#include "base/option_word.h"
#include "dissect/field_list.h"
#include "files/data_files.h"
#include "files/file_layout.h"
#include "files/name_lookup.h"
#include "netsift/netsift.h"

namespace netsift {

// The request as the stages see it; set at the start of every served request.
struct DecodeStateVars {
    const uint8_t* frame = nullptr;            // the request's frame
    const uint16_t* frameLengthRef = nullptr;  // the request's frameLength field
    uint16_t options = 0;                      // the OptionWord
    uint8_t lineWidth = 0;                     // W
    uint8_t lineLimit = 0;                     // L, the low byte of lineLimit
    uint8_t* lines = nullptr;                  // the host's output buffer
    uint16_t bufferSize = 0;                   // its size: no byte at or past it is written
    uint8_t* textCursor = nullptr;             // next free byte of the text pool
    bool bufferFull = false;                   // decode mode had a line refused
    int linkType = 1;                          // the capture's link type (pcap numbers; 1 is Ethernet)
    uint32_t fieldsFormatted = 0;              // decode mode's work: fields and titles composed
};

constexpr std::size_t kLineScratchSize = 512;

struct Decoder {
    // data: the loaded files (read-only); fieldStore: kFieldListBufferSize bytes or null.
    Decoder(const DataFiles* data, uint8_t* fieldStore) { attach(data, fieldStore); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    void attach(const DataFiles* files, uint8_t* fieldStore) {
        data = files;
        fields.data = files;
        fields.records = reinterpret_cast<FieldRecord*>(fieldStore);
        fields.count = 0;
    }

    FrameView frame() const { return FrameView{state.frame, state.frameLengthRef ? *state.frameLengthRef : 0}; }

    const DataFiles* data = nullptr;
    DecodeStateVars state;
    FieldList fields;
    char lineScratchBuffer[kLineScratchSize];
    // Banners, and the lines that might not fit the host's buffer, are composed here
    // first; the other field lines are composed in the host's pool.
    LineText scratch{lineScratchBuffer, kLineScratchSize};
    AddressNameBuffer addressName = {};
};

// The modes a caller serves. The fixed export keeps to the three it has always had, so
// a host that relies on any other mode giving no lines sees no change; sessions also
// serve the summary.
enum class ModeSet : uint8_t { fixedExport, session };

// Validates a request, sets the state and runs its mode: the rules of decodePacket for a
// non-null request, for a frame of the given capture link type. Returns NETSIFT_OK or
// NETSIFT_REFUSED.
int serveRequest(Decoder& decoder, DecodeRequest& request, int linkType = 1, ModeSet modes = ModeSet::fixedExport);

// Runs the requested mode over the decoder's current state; a mode outside the set
// stores no line.
void runDecode(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength, uint8_t mode,
               ModeSet modes = ModeSet::fixedExport);

}  // namespace netsift
