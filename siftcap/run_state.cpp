/*
 * Carries the counters and flags of a run through every frame and turns faults into one exit code.
 * handleFrame applies --skip and --count, then either renders the frame straight to stdout or adds
 * it to the batch being filled, which goes to the DecodePool; writeOldest writes finished batches
 * oldest first. finishInput drains the pool at the end of each input, and finishRun flushes,
 * reports undecoded frames and returns the first fault's code.
 */
#include "siftcap/run_state.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "siftcap/exit_codes.h"
#include "siftcap/link_types.h"

namespace siftcap {

namespace {
// The first fault wins: a later code is dropped once exitCode is no longer kExitOk.
void keepFirstFault(RunState& state, int exitCode) {
    if (state.exitCode == kExitOk) state.exitCode = exitCode;
}

// Checks stdout's error flag after writing; on failure it clears the flag so the same error is not
// reported twice, and sets stop and outputEnded so reading ends and no later batch is written.
bool outputFailed(RunState& state) {
    if (!std::ferror(stdout)) return false;
    std::clearerr(stdout);
    clearProgress(state.progress);
    std::fprintf(stderr, "siftcap: cannot write standard output: %s\n", std::strerror(errno));
    keepFirstFault(state, kExitOutputFailed);
    state.stop = true;
    state.outputEnded = true;
    return true;
}
}  // namespace

void reportFault(RunState& state, int exitCode, const char* format, ...) {
    // stdout is flushed first so the message follows every frame already printed.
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

namespace {
// Decides where the frame's text goes from the frames before it, and counts it shown.
FramePlacement placeFrame(RunState& state) {
    FramePlacement placement;
    placement.json = state.options->json;
    placement.firstOutput = state.firstOutput;
    // The very first output has no blank line above it; naming a new input below also starts a
    // block.
    placement.startsBlock = state.firstOutput;  // no blank line above
    if (!placement.json && state.severalInputs && !state.inputNamed) {
        placement.nameInput = true;
        placement.startsBlock = true;
        state.inputNamed = true;
    }
    state.firstOutput = false;
    ++state.shown;
    return placement;
}

void reportRefused(RunState& state, std::string_view input, uint64_t frameNumber) {
    reportFault(state, kExitNoLibrary, "%.*s: frame %" PRIu64 ": the library refused the request",
                static_cast<int>(input.size()), input.data(), frameNumber);
    state.stop = true;
    state.outputEnded = true;
}

// Writes a finished batch: every frame up to the first one the library refused.
void writeBatch(RunState& state, const Batch& batch) {
    // ends holds the end offset of each frame's text in output, and refused is the index of the
    // first refused frame, SIZE_MAX when none was: with refused 2, kept is ends[1], the text of
    // frames 0 and 1.
    const std::size_t kept = batch.refused == SIZE_MAX ? batch.output.size()
                             : batch.refused == 0     ? 0
                                                      : batch.ends[batch.refused - 1];
    if (kept > 0) std::fwrite(batch.output.data(), 1, kept, stdout);
    state.shownAsData += batch.shownAsData;
    if (outputFailed(state)) return;
    if (batch.refused != SIZE_MAX)
        reportRefused(state, batch.input, batch.refused < batch.jobs.size() ? batch.jobs[batch.refused].frame.number : 0);
}

// Writes the oldest batch, waiting for it when asked, then every later one that is done.
void writeOldest(RunState& state, bool wait) {
    // Only the first take may wait; later ones collect batches already done. After outputEnded,
    // batches are still taken and given back, just not written, so the pool drains.
    while (auto batch = state.pool->takeOldest(wait)) {
        if (!state.outputEnded) writeBatch(state, *batch);
        state.pool->giveBack(std::move(batch));
        wait = false;
    }
}

void sendFilling(RunState& state) {
    if (!state.filling || state.filling->jobs.empty()) return;
    state.pool->submit(std::move(state.filling));
    // Bounded memory: once enough batches are out, wait for the oldest and write it.
    while (state.pool->out() >= state.pool->maxOut()) writeOldest(state, true);
    writeOldest(state, false);
}
}  // namespace

FrameVerdict handleFrame(RunState& state, const FrameInfo& frame, const uint8_t* data, std::string_view input) {
    ++state.passed;
    // With --skip 3 the first three frames that pass the filter return here, printed nowhere and
    // not counted in shown.
    if (state.passed <= state.options->skip) return FrameVerdict::kGoOn;
    const FramePlacement placement = placeFrame(state);
    // shown already counts this frame, so with --count 5 the fifth frame sets stop and is still
    // decoded and printed.
    if (state.options->count && state.shown >= *state.options->count) state.stop = true;

    const std::size_t kept = std::min<std::size_t>(frame.capturedLength, kMaxRequestFrame);
    if (state.pool) {
        if (!state.filling) {
            state.filling = state.pool->fresh();
            state.filling->input = input;
            const std::size_t largest = largestFrameOutput(*state.options, input);
            // Frames per batch chosen so their text fits kBatchOutputBytes; if one frame's largest
            // output exceeds that, the quotient is 0 and the clamp raises it to 1.
            state.filling->frameLimit =
                std::clamp<std::size_t>(DecodePool::kBatchOutputBytes / largest, 1, DecodePool::kBatchFrames);
        }
        state.filling->add(frame, data, kept, state.linkType, placement);
        // A batch goes out when full by frames or bytes, or at stop so the last frames are not
        // held back.
        if (state.filling->jobs.size() >= state.filling->frameLimit ||
            state.filling->frameBytes.size() >= DecodePool::kBatchBytes || state.stop)
            sendFilling(state);
        return state.stop ? FrameVerdict::kStop : FrameVerdict::kGoOn;
    }

    const DecodeOutcome outcome = renderFrame(state.decoder, frame, std::span<const uint8_t>(data, kept), state.linkType,
                                              input, placement, stdout);
    if (outcome == DecodeOutcome::kRefused) {
        reportRefused(state, input, frame.number);
        return FrameVerdict::kStop;
    }
    if (outcome == DecodeOutcome::kShownAsData) ++state.shownAsData;
    if (outputFailed(state)) return FrameVerdict::kStop;
    return state.stop ? FrameVerdict::kStop : FrameVerdict::kGoOn;
}

void finishInput(RunState& state) {
    if (!state.pool) return;
    // After a refused frame or failed write the partial batch is not sent, but the batches already
    // out are still waited for.
    if (!state.outputEnded) sendFilling(state);
    state.filling.reset();
    while (state.pool->out() > 0) writeOldest(state, true);
}

int finishRun(RunState& state) {
    // A failed final flush is reported like any other write fault.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) outputFailed(state);
    clearProgress(state.progress);
    // Frames shown as data are no fault, but a run that leaves some undecoded says so, and
    // its exit code tells it when nothing worse happened.
    if (state.shownAsData > 0) {
        std::fprintf(stderr, "siftcap: %" PRIu64 " of %" PRIu64 " frames not decoded (link type not described), shown as data\n",
                     state.shownAsData, state.shown);
        keepFirstFault(state, kExitNotDecoded);
    }
    return state.exitCode;
}

}  // namespace siftcap
