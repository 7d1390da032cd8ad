// Writes one frame to standard output: a header line and the lines as text, or one JSON
// object per frame (JSON Lines).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "capture/capture_time.h"
#include "siftcap/frame_decoder.h"

namespace siftcap {

struct FrameInfo {
    std::string_view file;  // empty unless the run reads several inputs
    uint64_t number = 0;    // from 1 within its input
    netsift::capture::CaptureTime time;
    uint32_t capturedLength = 0;
    uint32_t originalLength = 0;
};

void writeTextFrame(std::FILE* out, const FrameInfo& frame, std::span<const DecodedLine> lines, bool firstFrame);
// Summary mode: "NUMBER TIME SUMMARY", one line a frame.
void writeTextSummary(std::FILE* out, const FrameInfo& frame, std::span<const DecodedLine> lines);
// With summary set, the object also carries the summary line as "summary".
void writeJsonFrame(std::FILE* out, const FrameInfo& frame, std::span<const DecodedLine> lines, bool summary = false);
// "==> NAME <==" before the frames of each input when the run reads several.
void writeTextInputName(std::FILE* out, std::string_view name, bool firstFrame);

}  // namespace siftcap
