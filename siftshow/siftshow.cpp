// SIFTSHOW: decodes the two frames built into it and prints the lines the library returns.
// It shows a host the whole protocol: one buffer and one request, reused for every frame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "netsift/netsift.h"
#include "platform/message_box.h"
#include "siftshow/sample_frames.h"

namespace {
constexpr uint8_t kLineWidth = 55;
constexpr uint16_t kLineLimit = 255;
// Room for kLineLimit records of the classic 9-byte layout and as many texts of
// kLineWidth characters with their terminators.
constexpr uint16_t kBufferSize = kLineLimit * (9 + kLineWidth + 1);
static_assert(kBufferSize == 16575);

constexpr const char* kVersion = "V1.0";
constexpr const char* kNotice = "sample host of the NetSift frame decoder";

void printLines(const DecodeRequest& request) {
    const auto* records = static_cast<const uint8_t*>(request.lines);
    std::fputs("\n\n", stdout);
    for (uint16_t i = 0; i < request.lineCount; ++i) {
        OutputLine line;
        std::memcpy(&line, records + i * sizeof(OutputLine), sizeof line);
        std::printf("%s\n", line.text);
    }
}
}  // namespace

int main() {
    // Without a buffer the library refuses every request and only the banner is printed.
    void* buffer = std::malloc(kBufferSize);
    std::printf("SIFTSHOW Utility %s; ", kVersion);
    std::printf("%s\n", kNotice);

    DecodeRequest request{};
    request.bufferSize = kBufferSize;
    request.showTitles = 1;
    request.showSeparators = 1;
    request.showPayload = 1;
    request.detailLevel = NETSIFT_DETAIL_NORMAL;
    request.mode = NETSIFT_MODE_DECODE;
    request.lineWidth = kLineWidth;
    request.lineLimit = kLineLimit;
    request.lineCount = 0;
    request.lines = buffer;

    bool first = true;
    for (const auto& entry : siftshow::frameTable) {
        if (!first) MessageBoxA(nullptr, "Continue ?", "SIFTSHOW.EXE", MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
        first = false;
        request.frame = entry.frame;
        request.frameLength = entry.length;
        if (decodePacket(&request) != 0) printLines(request);
    }
    std::fflush(stdout);
    std::free(buffer);
    return 0;
}
