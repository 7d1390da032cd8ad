// The capture reader of siftcap and the viewer (capture/) on any file, read the page's way
// (from memory) and siftcap's way (as a stream): besides the sanitizers, every frame it
// indexes must lie inside the file, both ways must give the same frames, times and fault,
// and every time must have its text.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <span>

#include "capture/byte_source.h"
#include "capture/capture_time.h"
#include "capture_index.h"

namespace {
void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void checkTimeText(const netsift::capture::CaptureTime& time) {
    char text[netsift::capture::kCaptureTimeTextSize];
    std::memset(text, 0x55, sizeof text);
    netsift::capture::formatCaptureTime(time, text);
    const size_t length = strnlen(text, sizeof text);
    check(length < sizeof text, "a time text without its end");
    const bool calendar = netsift::capture::hasCalendarDate(time);
    check(calendar ? length == 27 && text[length - 1] == 'Z' : std::strncmp(text, "out-of-range:", 13) == 0,
          "a time text of neither form");
}

// siftcap's way: the same file through a stream.
void checkStreamReading(const uint8_t* data, size_t size, const netsift::web::CaptureIndex& index) {
    if (size == 0) return;  // fmemopen takes no empty buffer
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!stream) return;
    netsift::capture::StreamSource source(stream);
    netsift::capture::CaptureReader reader(source);
    netsift::capture::CapturedFrame frame;
    size_t count = 0;
    while (reader.next(frame)) {
        check(count < index.frames.size(), "the stream gives more frames");
        const auto& indexed = index.frames[count++];
        check(frame.offset == indexed.offset && frame.data.size() == indexed.capturedLength &&
                  frame.originalLength == indexed.originalLength && frame.linkType == indexed.linkType &&
                  frame.time.seconds == indexed.time.seconds && frame.time.microseconds == indexed.time.microseconds &&
                  frame.time.pastRange == indexed.time.pastRange,
              "the stream gives another frame");
        check(std::memcmp(frame.data.data(), data + indexed.offset, indexed.capturedLength) == 0,
              "the stream gives other bytes");
    }
    check(count == index.frames.size(), "the stream gives fewer frames");
    check(reader.fault() == index.fault, "the stream gives another fault");
    std::fclose(stream);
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
        checkTimeText(frame.time);
    }
    const bool capture = index.format != netsift::web::CaptureFormat::kNone;
    check(capture || index.frames.empty(), "frames from a file that is not a capture");
    check(capture || index.fault.rfind("not a pcap or pcapng capture: ", 0) == 0, "a refusal without its reason");
    check(!capture || index.fault.empty() || index.fault.rfind("frame ", 0) == 0, "a fault without its frame");
    checkStreamReading(data, size, index);
    return static_cast<int>(sum & 0);
}
