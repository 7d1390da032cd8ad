// siftcap's reading of capture files (pcap and pcapng through libpcap, then the decode of
// every frame of a link type it decodes, and its text or JSON output) over any capture
// file, with a session over the shipped data files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "netsift/netsift.h"
#include "siftcap/capture_file.h"
#include "siftcap/run_state.h"

using namespace netsift::fuzz;

namespace {
std::string capturePath;
std::FILE* sink = nullptr;
std::string dataFolder;
siftcap::Options textRun;
siftcap::Options jsonRun;

// The program's output and messages go to the sink for the length of one read; the
// sanitizers write their reports to the file descriptor, which stays as it was.
void readWithOutputTo(std::FILE* output, const siftcap::Options& options) {
    siftcap::RunState state;
    state.options = &options;
    std::string error;
    state.decoder = siftcap::makeFrameDecoder(dataFolder, options.request, error);
    if (!state.decoder.session) {
        std::fprintf(stderr, "fuzz_capture: %s\n", error.c_str());
        std::abort();
    }
    std::FILE* const savedOut = stdout;
    std::FILE* const savedErr = stderr;
    stdout = stderr = output;
    siftcap::readCaptureFile(state, capturePath);
    siftcap::finishRun(state);
    stdout = savedOut;
    stderr = savedErr;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceMessageBoxes();
    const std::string folder = shippedDataDir();
    dataFolder = folder;
    reloadDataFiles(folder);
    reportLoadedData("fuzz_capture", folder);
    capturePath = scratchFolder() + "/input.pcap";
    sink = std::fopen("/dev/null", "w");
    jsonRun.json = true;
    // Narrow lines and a low limit, so the JSON run also meets cut lines and the marker.
    jsonRun.request.detailLevel = 4;
    jsonRun.request.lineWidth = 30;
    jsonRun.request.lineLimit = 20;
    return sink ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFile(capturePath, std::span<const uint8_t>(data, size));
    readWithOutputTo(sink, textRun);
    readWithOutputTo(sink, jsonRun);
    return 0;
}
