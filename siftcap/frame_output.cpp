#include "siftcap/frame_output.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace siftcap {

namespace {

void appendJsonString(std::string& block, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    block.push_back('"');
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            block.push_back('\\');
            block.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c > 0x7E) {
            // Line texts are 8-bit with no stated character set: every byte outside
            // printable ASCII goes out as its own code point, so the JSON stays valid.
            const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            block.append(escaped, sizeof escaped);
        } else {
            block.push_back(static_cast<char>(c));
        }
    }
    block.push_back('"');
}

// The numbers of an object: a few short fields, so one small piece of text holds them.
[[gnu::format(printf, 2, 3)]] void appendFormatted(std::string& block, const char* format, ...) {
    char text[160];
    va_list values;
    va_start(values, format);
    const int length = std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    if (length > 0) block.append(text, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1));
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
    // As in text mode, the object is composed first and goes out in one write: a stream
    // call per character takes the stream's lock each time, which costs the decoding
    // threads more than the decode.
    thread_local std::string block;  // one per decoding thread; keeps its capacity
    block.clear();
    block.push_back('{');
    if (!frame.file.empty()) {
        block.append("\"file\": ");
        appendJsonString(block, frame.file);
        block.append(", ");
    }
    appendFormatted(block, "\"frame\": %" PRIu64 ", \"time\": \"%s\", \"length\": %" PRIu32, frame.number, time,
                    frame.capturedLength);
    if (isCut(frame)) appendFormatted(block, ", \"original_length\": %" PRIu32, frame.originalLength);
    if (isOverLong(frame)) appendFormatted(block, ", \"decoded_length\": %zu", kMaxRequestFrame);
    if (summary && !lines.empty()) {
        block.append(", \"summary\": ");
        appendJsonString(block, lines.front().text);
    }
    block.append(", \"lines\": [");
    bool firstLine = true;
    for (const auto& line : lines) {
        block.append(firstLine ? "{\"text\": " : ", {\"text\": ");
        firstLine = false;
        appendJsonString(block, line.text);
        if (line.isField) {
            block.append(", \"field\": ");
            appendJsonString(block, line.field);
            block.append(", \"value\": ");
            appendJsonString(block, line.value);
        }
        if (line.hasPosition)
            appendFormatted(block, ", \"layer\": %u, \"offset\": %d, \"length\": %u, \"mask\": %u",
                            unsigned{line.layerIndex}, int{line.frameOffset}, unsigned{line.byteLength},
                            unsigned{line.valueMask});
        block.push_back('}');
    }
    block.append("]}\n");
    std::fwrite(block.data(), 1, block.size(), out);
}

}  // namespace siftcap
