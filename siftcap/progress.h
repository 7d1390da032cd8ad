// A progress line on standard error for long runs: shown only when standard error is a
// terminal and standard output is not (output goes to a file or a pipe), refreshed a few
// times a second and cleared at the end.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

namespace siftcap {

struct Progress {
    bool enabled = false;
    bool shown = false;
    timespec lastShown{};
};

Progress makeProgress();

// True a few times a second while the progress line is wanted; then call showProgress.
bool progressDue(Progress& progress);

// position and size are bytes of the input; size 0 means unknown (no percentage).
void showProgress(Progress& progress, std::string_view input, uint64_t frames, uint64_t bytes, uint64_t position,
                  uint64_t size);

void clearProgress(Progress& progress);

}  // namespace siftcap
