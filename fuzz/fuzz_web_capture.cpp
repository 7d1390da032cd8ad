// The capture viewer's own pcap and pcapng reader (wasm/capture_reader.cpp) on any file:
// besides the sanitizers, every frame it indexes must lie inside the file, and a file it
// takes for a capture must say so in its format.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>

#include "capture_index.h"

namespace {
void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const netsift::web::CaptureIndex index = netsift::web::indexCapture(std::span<const uint8_t>(data, size));
    uint32_t sum = 0;
    for (const auto& frame : index.frames) {
        check(uint64_t{frame.offset} + frame.capturedLength <= size, "a frame runs past the end of the file");
        check(frame.capturedLength <= netsift::web::kLargestFrame, "a frame above the largest length");
        // Touch the frame's first and last byte so the sanitizer sees any stray offset.
        if (frame.capturedLength) sum += data[frame.offset] + data[frame.offset + frame.capturedLength - 1];
    }
    const bool capture = index.format != netsift::web::CaptureFormat::kNone;
    check(capture || index.frames.empty(), "frames from a file that is not a capture");
    check(capture || index.fault.rfind("not a pcap or pcapng capture: ", 0) == 0, "a refusal without its reason");
    check(!capture || index.fault.empty() || index.fault.rfind("frame ", 0) == 0, "a fault without its frame");
    return static_cast<int>(sum & 0);
}
