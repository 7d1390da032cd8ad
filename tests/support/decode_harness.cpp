/*
 * Builds DecodeRequest values for tests, reads back what a served request left in its buffer, and
 * diverts message boxes into a list while a MessageBoxCapture exists. sampleRequest points the
 * request at the caller's buffer, filling an empty one to bufferBytesFor(255, 55); storedLines
 * then copies lineCount records from the buffer's start. The box list lives at file scope, so
 * every MessageBoxCapture shares it and each new one clears it.
 */
#include "support/decode_harness.h"

#include <cstring>

#include "platform/message_box.h"

namespace netsift::testing {

std::size_t bufferBytesFor(uint8_t lineLimit, uint8_t lineWidth) {
    // Computed in size_t: 255 lines of 55 characters ask for 255 times the record size plus 56
    // bytes.
    return std::size_t{lineLimit} * (sizeof(OutputLine) + lineWidth + 1u);
}

DecodeRequest sampleRequest(const std::vector<uint8_t>& frame, std::vector<uint8_t>& buffer) {
    if (buffer.empty()) buffer.assign(bufferBytesFor(255, 55), 0);
    DecodeRequest request{};
    request.frame = frame.data();
    request.frameLength = static_cast<uint16_t>(frame.size());
    // bufferSize is 16 bits wide, so a buffer larger than that is reported as 65535 bytes.
    request.bufferSize = static_cast<uint16_t>(buffer.size() > 0xFFFF ? 0xFFFF : buffer.size());
    request.showTitles = 1;
    request.showSeparators = 1;
    request.showPayload = 1;
    request.detailLevel = 2;
    request.mode = NETSIFT_MODE_DECODE;
    request.lineWidth = 55;
    request.lineLimit = 255;
    request.lines = buffer.data();
    return request;
}

std::vector<StoredLine> storedLines(const DecodeRequest& request) {
    std::vector<StoredLine> result;
    const auto* bytes = static_cast<const uint8_t*>(request.lines);
    for (uint16_t i = 0; i < request.lineCount; ++i) {
        OutputLine record;
        // Records lie back to back from the buffer's start; memcpy reads each one without relying
        // on the buffer's alignment.
        std::memcpy(&record, bytes + i * sizeof(OutputLine), sizeof record);
        result.push_back({record.text, record.layerIndex, record.frameOffset, record.byteLength, record.valueMask});
    }
    return result;
}

std::vector<std::string> storedTexts(const DecodeRequest& request) {
    std::vector<std::string> texts;
    for (const auto& line : storedLines(request)) texts.push_back(line.text);
    return texts;
}

namespace {
std::vector<CapturedBox> capturedBoxes;
int captureBox(const char* text, const char* caption, unsigned style) {
    capturedBoxes.push_back({text, caption, style});
    return IDOK;
}
}  // namespace

MessageBoxCapture::MessageBoxCapture() {
    capturedBoxes.clear();
    platform::setMessageBoxHook(captureBox);
}
// The hook is removed here, but the captured boxes stay readable until the next capture clears
// them.
MessageBoxCapture::~MessageBoxCapture() { platform::setMessageBoxHook(nullptr); }
const std::vector<CapturedBox>& MessageBoxCapture::boxes() const { return capturedBoxes; }

}  // namespace netsift::testing
