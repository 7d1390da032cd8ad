#include "siftcap/frame_output.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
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

// A capture holds many frames a second: the date and the time of day are composed once
// for each second (per thread: the decoding threads write frames too), the microseconds
// for each frame.
void formatCaptureTime(const timeval& time, char (&text)[40]) {
    thread_local time_t cachedSeconds = 0;
    thread_local char cachedDate[32];
    thread_local std::size_t cachedLength = 0;
    const time_t seconds = time.tv_sec;
    long micros = static_cast<long>(time.tv_usec);
    if (micros < 0 || micros > 999999) micros = 0;
    if (cachedLength == 0 || seconds != cachedSeconds) {
        std::tm parts{};
        if (!gmtime_r(&seconds, &parts)) {
            std::snprintf(text, sizeof text, "%lld.%06ld", static_cast<long long>(seconds), micros);
            return;
        }
        cachedLength = std::strftime(cachedDate, sizeof cachedDate, "%Y-%m-%dT%H:%M:%S", &parts);
        cachedSeconds = seconds;
    }
    std::memcpy(text, cachedDate, cachedLength);
    char* out = text + cachedLength;
    *out++ = '.';
    for (int i = 5; i >= 0; --i, micros /= 10) out[i] = static_cast<char>('0' + micros % 10);
    out[6] = 'Z';
    out[7] = '\0';
}

void writeTextInputName(std::FILE* out, std::string_view name, bool firstFrame) {
    std::fprintf(out, "%s==> %.*s <==\n", firstFrame ? "" : "\n", static_cast<int>(name.size()), name.data());
}

void writeTextFrame(std::FILE* out, const FrameInfo& frame, std::span<const DecodedLine> lines, bool firstFrame) {
    char time[40];
    formatCaptureTime(frame.time, time);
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
    char time[40];
    formatCaptureTime(frame.time, time);
    // An empty frame gets no request, so no line from the library.
    const std::string_view summary = frame.capturedLength == 0 ? std::string_view("empty frame")
                                     : lines.empty()           ? std::string_view()
                                                               : lines.front().text;
    std::fprintf(out, "%" PRIu64 " %s %.*s\n", frame.number, time, static_cast<int>(summary.size()), summary.data());
}

void writeJsonFrame(std::FILE* out, const FrameInfo& frame, std::span<const DecodedLine> lines, bool summary) {
    char time[40];
    formatCaptureTime(frame.time, time);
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
