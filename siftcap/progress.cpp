/*
 * Keeps the state of a one-line progress display on stderr. makeProgress decides once whether it
 * is wanted and starts the clock; callers ask progressDue before each showProgress, which limits
 * redraws to one per 250 ms, and clearProgress erases the line before other text goes to stderr.
 */
#include "siftcap/progress.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>

namespace siftcap {

namespace {
constexpr long kRefreshNanos = 250'000'000;

long nanosSince(const timespec& earlier, const timespec& now) {
    return (now.tv_sec - earlier.tv_sec) * 1'000'000'000L + (now.tv_nsec - earlier.tv_nsec);
}
}  // namespace

Progress makeProgress() {
    Progress progress;
    progress.enabled = isatty(STDERR_FILENO) && !isatty(STDOUT_FILENO);
    clock_gettime(CLOCK_MONOTONIC, &progress.lastShown);  // the first line after a quarter second
    return progress;
}

bool progressDue(Progress& progress) {
    if (!progress.enabled) return false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The monotonic clock keeps redraws at most four a second even when the wall clock is changed.
    if (nanosSince(progress.lastShown, now) < kRefreshNanos) return false;
    progress.lastShown = now;
    return true;
}

void showProgress(Progress& progress, std::string_view input, uint64_t frames, uint64_t bytes, uint64_t position,
                  uint64_t size) {
    progress.shown = true;
    // "\r\033[K" returns to the start of the line and erases it, so each redraw overwrites the
    // last.
    std::fprintf(stderr, "\r\033[Ksiftcap: %.*s: %" PRIu64 " frames, %" PRIu64 " bytes", static_cast<int>(input.size()),
                 input.data(), frames, bytes);
    if (size > 0) {
        // Capped at 100 once position has passed size; 150 of 600 bytes gives 25.
        const uint64_t percent = position >= size ? 100 : position * 100 / size;
        std::fprintf(stderr, ", %" PRIu64 "%%", percent);
    }
    std::fflush(stderr);
}

void clearProgress(Progress& progress) {
    if (!progress.shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    progress.shown = false;
}

}  // namespace siftcap
