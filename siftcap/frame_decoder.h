// One session, one request and one output buffer, reused for every frame a thread decodes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "netsift/netsift.h"
#include "siftcap/options.h"

namespace siftcap {

// The most bytes one request can carry; longer frames are decoded over their first part.
inline constexpr size_t kMaxRequestFrame = 0xFFFF;

struct DecodedLine {
    std::string_view text;
    bool hasPosition = false;  // the library wrote layer to mask for this line
    bool isField = false;      // a field's line: name and value below are set
    std::string_view field;    // the field's name, as shown, without trailing blanks
    std::string_view value;    // everything right of the name column
    uint8_t layerIndex = 0;
    int16_t frameOffset = 0;
    uint8_t byteLength = 0;
    uint8_t valueMask = 0;
};

struct FrameDecoder {
    FrameDecoder() = default;
    FrameDecoder(FrameDecoder&& other) noexcept;
    FrameDecoder& operator=(FrameDecoder&& other) noexcept;
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;
    ~FrameDecoder();

    netsift_session* session = nullptr;  // owned
    DecodeRequest request{};
    std::vector<uint8_t> buffer;         // OutputLine records, then the text pool
    std::vector<DecodedLine> lines;      // the lines of the last frame, pointing into buffer
    std::string note;                    // the first line of a frame shown as data
};

// Opens a session over dataDir. On failure the decoder has no session and error holds
// the library's line naming the file and what is wrong with it.
FrameDecoder makeFrameDecoder(const std::string& dataDir, const RequestSettings& settings, std::string& error);

enum class DecodeOutcome {
    kDecoded,      // the library served the request as asked
    kShownAsData,  // decode or summary of a link type without a description: a note and the bytes
    kRefused,      // the library refused the request; no lines
};

// Decodes the first kMaxRequestFrame bytes of a non-empty frame of the given capture link
// type (LINKTYPE_* numbering) into decoder.lines. Dumps do not read the link header, so
// they serve every link type; a decode of a link type the library has no description for
// is the note "LINK  link type N (NAME) not decoded" and the frame's hex dump (a summary,
// the note alone), lines without positions.
DecodeOutcome decodeFrame(FrameDecoder& decoder, std::span<const uint8_t> frame, int linkType);

}  // namespace siftcap
