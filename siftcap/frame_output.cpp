#include "siftcap/frame_output.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace siftcap {

namespace {

void writeJsonString(std::FILE* out, std::string_view text) {
    std::fputc('"', out);
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            std::fputc('\\', out);
            std::fputc(c, out);
        } else if (c < 0x20 || c > 0x7E) {
            // Line texts are 8-bit with no stated character set: every byte outside
            // printable ASCII goes out as its own code point, so the JSON stays valid.
            std::fprintf(out, "\\u%04X", c);
        } else {
            std::fputc(c, out);
        }
    }
    std::fputc('"', out);
}

bool isCut(const FrameInfo& frame) { return frame.originalLength > frame.capturedLength; }
bool isOverLong(const FrameInfo& frame) { return frame.capturedLength > kMaxRequestFrame; }

}  // namespace

void writeTextInputName(std::FILE* out, std::string_view name, bool firstFrame) {
    std::fprintf(out, "%s==> %.*s <==\n", firstFrame ? "" : "\n", static_cast<int>(name.size()), name.data());
}

void writeTextFrame(std::FILE* out, const FrameInfo& frame, std::span<const DecodedLine> lines, bool firstFrame) {
    char time[netsift::capture::kCaptureTimeTextSize];
    netsift::capture::formatCaptureTime(frame.time, time);
    if (!firstFrame) std::fputc('\n', out);
    std::fprintf(out, "frame %" PRIu64 ", %s, %" PRIu32 " bytes", frame.number, time, frame.capturedLength);
    if (isCut(frame)) std::fprintf(out, " of %" PRIu32, frame.originalLength);
    if (frame.capturedLength == 0) std::fputs(", empty frame", out);
    if (isOverLong(frame)) std::fprintf(out, ", decoded over the first %zu", kMaxRequestFrame);
    std::fputc('\n', out);
    // The lines go out in one write: a stream call per line, each taking the stream's
    // lock, cost more than the decode of a short line. The block keeps its capacity, so
    // after the first frames nothing is allocated.
    thread_local std::string block;  // one per decoding thread
    block.clear();
    for (const auto& line : lines) {
        block.append(line.text);
        block.push_back('\n');
    }
    std::fwrite(block.data(), 1, block.size(), out);
}

void writeTextSummary(std::FILE* out, const FrameInfo& frame, std::span<const DecodedLine> lines) {
    char time[netsift::capture::kCaptureTimeTextSize];
    netsift::capture::formatCaptureTime(frame.time, time);
    // An empty frame gets no request, so no line from the library.
    const std::string_view summary = frame.capturedLength == 0 ? std::string_view("empty frame")
                                     : lines.empty()           ? std::string_view()
                                                               : lines.front().text;
    std::fprintf(out, "%" PRIu64 " %s %.*s\n", frame.number, time, static_cast<int>(summary.size()), summary.data());
}

void writeJsonFrame(std::FILE* out, const FrameInfo& frame, std::span<const DecodedLine> lines, bool summary) {
    char time[netsift::capture::kCaptureTimeTextSize];
    netsift::capture::formatCaptureTime(frame.time, time);
    std::fputc('{', out);
    if (!frame.file.empty()) {
        std::fputs("\"file\": ", out);
        writeJsonString(out, frame.file);
        std::fputs(", ", out);
    }
    std::fprintf(out, "\"frame\": %" PRIu64 ", \"time\": \"%s\", \"length\": %" PRIu32, frame.number, time,
                 frame.capturedLength);
    if (isCut(frame)) std::fprintf(out, ", \"original_length\": %" PRIu32, frame.originalLength);
    if (isOverLong(frame)) std::fprintf(out, ", \"decoded_length\": %zu", kMaxRequestFrame);
    if (summary && !lines.empty()) {
        std::fputs(", \"summary\": ", out);
        writeJsonString(out, lines.front().text);
    }
    std::fputs(", \"lines\": [", out);
    bool firstLine = true;
    for (const auto& line : lines) {
        std::fputs(firstLine ? "{\"text\": " : ", {\"text\": ", out);
        firstLine = false;
        writeJsonString(out, line.text);
        if (line.isField) {
            std::fputs(", \"field\": ", out);
            writeJsonString(out, line.field);
            std::fputs(", \"value\": ", out);
            writeJsonString(out, line.value);
        }
        if (line.hasPosition)
            std::fprintf(out, ", \"layer\": %u, \"offset\": %d, \"length\": %u, \"mask\": %u", line.layerIndex,
                         line.frameOffset, line.byteLength, line.valueMask);
        std::fputc('}', out);
    }
    std::fputs("]}\n", out);
}

}  // namespace siftcap
