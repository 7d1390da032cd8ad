#include "siftcap/run_state.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "siftcap/exit_codes.h"
#include "siftcap/link_types.h"

namespace siftcap {

namespace {
void keepFirstFault(RunState& state, int exitCode) {
    if (state.exitCode == kExitOk) state.exitCode = exitCode;
}

bool outputFailed(RunState& state) {
    if (!std::ferror(stdout)) return false;
    std::clearerr(stdout);
    clearProgress(state.progress);
    std::fprintf(stderr, "siftcap: cannot write standard output: %s\n", std::strerror(errno));
    keepFirstFault(state, kExitOutputFailed);
    state.stop = true;
    return true;
}
}  // namespace

void reportFault(RunState& state, int exitCode, const char* format, ...) {
    std::fflush(stdout);
    clearProgress(state.progress);
    std::fputs("siftcap: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    keepFirstFault(state, exitCode);
}

void reportLinkType(RunState& state, std::string_view input, int linkType) {
    std::fflush(stdout);
    clearProgress(state.progress);
    std::fprintf(stderr, "siftcap: %.*s: %s is not Ethernet; its frames are skipped\n", static_cast<int>(input.size()),
                 input.data(), describeLinkType(linkType).c_str());
    std::fflush(stderr);
}

FrameVerdict handleFrame(RunState& state, const FrameInfo& frame, const uint8_t* data, std::string_view input) {
    ++state.passed;
    if (state.passed <= state.options->skip) return FrameVerdict::kGoOn;

    std::span<const DecodedLine> lines;
    if (frame.capturedLength > 0) {
        if (!decodeFrame(state.decoder, std::span<const uint8_t>(data, frame.capturedLength))) {
            reportFault(state, kExitNoLibrary, "%.*s: frame %" PRIu64 ": the library refused the request",
                        static_cast<int>(input.size()), input.data(), frame.number);
            state.stop = true;
            return FrameVerdict::kStop;
        }
        lines = state.decoder.lines;
    }
    if (state.options->json) {
        writeJsonFrame(stdout, frame, lines);
    } else {
        bool startsBlock = state.firstOutput;  // no blank line above
        if (state.severalInputs && !state.inputNamed) {
            writeTextInputName(stdout, input, state.firstOutput);
            state.inputNamed = true;
            startsBlock = true;
        }
        writeTextFrame(stdout, frame, lines, startsBlock);
    }
    state.firstOutput = false;
    ++state.shown;
    if (outputFailed(state)) return FrameVerdict::kStop;
    if (state.options->count && state.shown >= *state.options->count) {
        state.stop = true;
        return FrameVerdict::kStop;
    }
    return FrameVerdict::kGoOn;
}

int finishRun(RunState& state) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) outputFailed(state);
    clearProgress(state.progress);
    if (state.skippedLinkType > 0)
        std::fprintf(stderr, "siftcap: %" PRIu64 " frames shown, %" PRIu64 " skipped (link type not Ethernet)\n",
                     state.shown, state.skippedLinkType);
    return state.exitCode;
}

}  // namespace siftcap
