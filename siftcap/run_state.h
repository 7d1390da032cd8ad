// What one run of siftcap carries from frame to frame and from input to input.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "siftcap/decode_pool.h"
#include "siftcap/frame_decoder.h"
#include "siftcap/frame_output.h"
#include "siftcap/options.h"
#include "siftcap/progress.h"

namespace siftcap {

struct RunState {
    const Options* options = nullptr;
    FrameDecoder decoder;               // decodes on the reading thread when there is no pool
    std::unique_ptr<DecodePool> pool;  // decodes capture files on several threads
    std::unique_ptr<Batch> filling;    // the batch the reading thread is filling
    int linkType = 1;                  // of the current input, as LINKTYPE_* numbers it
    Progress progress;
    bool severalInputs = false;
    uint64_t passed = 0;           // frames that passed the filter, for --skip
    uint64_t shown = 0;
    uint64_t shownAsData = 0;      // frames of a link type without a description
    bool firstOutput = true;
    bool inputNamed = false;       // the "==> NAME <==" line of the current input is out
    bool stop = false;             // --count reached, or a fault that ends the run
    bool outputEnded = false;      // a refused frame or a failed write: nothing more is written
    int exitCode = 0;
};

enum class FrameVerdict { kGoOn, kStop };

// Skips, decodes and prints one frame that passed the filter.
FrameVerdict handleFrame(RunState& state, const FrameInfo& frame, const uint8_t* data, std::string_view input);

// Prints "siftcap: " and the message on standard error, after everything printed so far,
// and keeps the code when it is the run's first fault.
[[gnu::format(printf, 3, 4)]] void reportFault(RunState& state, int exitCode, const char* format, ...);

// Writes every frame the pool still holds, in order; the end of each input calls it,
// since a frame's text refers to its input.
void finishInput(RunState& state);

// Flushes the output, clears the progress line, prints the summary; returns the exit code.
int finishRun(RunState& state);

}  // namespace siftcap
