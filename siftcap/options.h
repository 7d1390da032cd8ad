// The command line of siftcap: what to read, what to ask of the library, how to print it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace siftcap {

// The longest line the shipped data files can give: a field name column of 21, then an
// IPv6 address of eight groups of four digits with colons (39). Nothing is cut at this
// width, and the banners, which fill the width, stay short enough for a terminal.
inline constexpr uint8_t kDefaultLineWidth = 60;
// A summary is one line for the whole frame: it gets the widest line unless --width says
// otherwise.
inline constexpr uint8_t kSummaryLineWidth = 255;
inline constexpr uint8_t kMaxLineLimit = 255;
// Decoding threads for capture files. Each one holds a few MiB of batches (docs/siftcap.md,
// Threads); beyond this many the single writer of the output is the limit anyway.
inline constexpr unsigned kMaxJobs = 32;

// Everything a decode request holds that the user may choose.
struct RequestSettings {
    uint8_t mode = 0;  // NETSIFT_MODE_*
    uint8_t detailLevel = 2;
    bool showTitles = true;
    bool showSeparators = true;
    bool showPayload = true;
    uint8_t lineWidth = kDefaultLineWidth;
    uint8_t lineLimit = kMaxLineLimit;
};

struct Options {
    std::vector<std::string> inputs;  // capture files; "-" is standard input
    std::string interface;            // live capture when not empty
    bool promiscuous = true;
    std::optional<uint32_t> bufferSizeKiB;  // live capture: the kernel buffer, as -B gives it
    bool listInterfaces = false;
    std::optional<std::string> filter;
    uint64_t skip = 0;
    std::optional<uint64_t> count;
    RequestSettings request;
    bool json = false;
    std::string dataDir;
    unsigned jobs = 0;  // decoding threads for capture files; 0: one per core, at most kMaxJobs
    bool help = false;
    bool version = false;
};

// Fills options from argv; returns an error text for the user when the command line is bad.
std::optional<std::string> parseOptions(int argc, char** argv, Options& options);

void printUsage(std::FILE* out);

}  // namespace siftcap
