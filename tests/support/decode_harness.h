// Helpers for driving decodePacket in tests: a request with the sample program's
// settings, a buffer sized by the layout rule, and the lines read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netsift/netsift.h"

namespace netsift::testing {

struct StoredLine {
    std::string text;
    uint8_t layerIndex;
    int16_t frameOffset;
    uint8_t byteLength;
    uint8_t valueMask;
    bool operator==(const StoredLine&) const = default;
};

// Bytes the layout rule asks for: L records and L texts of W characters plus NUL.
std::size_t bufferBytesFor(uint8_t lineLimit, uint8_t lineWidth);

// A request with the sample program's settings over frame, writing into buffer.
DecodeRequest sampleRequest(const std::vector<uint8_t>& frame, std::vector<uint8_t>& buffer);

// Reads records 0 to lineCount - 1 of a served request.
std::vector<StoredLine> storedLines(const DecodeRequest& request);
std::vector<std::string> storedTexts(const DecodeRequest& request);

// Captures message boxes for the life of the object.
struct CapturedBox {
    std::string text;
    std::string caption;
    unsigned style;
};
class MessageBoxCapture {
public:
    MessageBoxCapture();
    ~MessageBoxCapture();
    const std::vector<CapturedBox>& boxes() const;
};

}  // namespace netsift::testing
