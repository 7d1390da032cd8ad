// siftcap's reading of capture files (pcap and pcapng through libpcap, then the decode of
// every Ethernet frame and its text or JSON output) over any capture file, with the
// shipped data files loaded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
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
siftcap::Options textRun;
siftcap::Options jsonRun;

// The program's output and messages go to the sink for the length of one read; the
// sanitizers write their reports to the file descriptor, which stays as it was.
void readWithOutputTo(std::FILE* output, const siftcap::Options& options) {
    siftcap::RunState state;
    state.options = &options;
    state.decoder = siftcap::makeFrameDecoder(&decodePacket, options.request);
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
