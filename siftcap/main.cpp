// siftcap: decodes the frames of capture files and live interfaces with the NetSift library.
#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "siftcap/capture_file.h"
#include "siftcap/exit_codes.h"
#include "siftcap/data_folder.h"
#include "siftcap/decode_pool.h"
#include "siftcap/live_capture.h"
#include "siftcap/options.h"
#include "siftcap/run_state.h"

using namespace siftcap;

// Parses the command line and answers --help, --version and -D at once, then finds the data folder
// and builds one decoder session from it. For capture files with more than one job it builds one
// session per job and hands them all to a DecodePool; a live capture keeps the single session.
// Input files are then read in turn until one sets stop, and finishRun turns the run's state into
// the exit code.
int main(int argc, char** argv) {
    Options options;
    if (auto error = parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "siftcap: %s\nTry 'siftcap --help'.\n", error->c_str());
        return kExitUsage;
    }
    if (options.help) {
        printUsage(stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitOutputFailed;
    }
    if (options.version) {
        std::printf("siftcap %s\n", SIFTCAP_VERSION);
        return kExitOk;
    }
    if (options.listInterfaces) return listInterfaces();

    std::string error;
    const std::string dataDir = findDataFolder(options.dataDir, error);
    FrameDecoder decoder;
    // An empty folder name means none was found: the decoder stays default, its session is null,
    // and the error text from findDataFolder is printed below.
    if (!dataDir.empty()) decoder = makeFrameDecoder(dataDir, options.request, error);
    if (!decoder.session) {
        std::fprintf(stderr, "siftcap: %s\n", error.c_str());
        return kExitNoLibrary;
    }

    // Full buffering with 64 KiB, set before anything is written to stdout; the buffer is static
    // so it still exists when stdout is flushed after main returns.
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    RunState state;
    state.options = &options;
    state.decoder = std::move(decoder);
    // Capture files decode on several threads, one session each; a live capture keeps
    // one, where each frame is written as soon as it is decoded.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, hence the max with 1 above; an explicit --jobs is already
    // limited to kMaxJobs by parseOptions.
    const unsigned jobs = options.jobs ? options.jobs : std::min(cores, kMaxJobs);
    if (options.interface.empty() && jobs > 1) {
        std::vector<FrameDecoder> decoders;
        decoders.push_back(std::move(state.decoder));
        while (decoders.size() < jobs) {
            decoders.push_back(makeFrameDecoder(dataDir, options.request, error));
            if (!decoders.back().session) {
                std::fprintf(stderr, "siftcap: %s\n", error.c_str());
                return kExitNoLibrary;
            }
        }
        state.pool = std::make_unique<DecodePool>(std::move(decoders));
    }
    state.progress = makeProgress();
    state.severalInputs = options.inputs.size() > 1;

    if (!options.interface.empty()) {
        captureLive(state);
    } else {
        for (const auto& input : options.inputs) {
            readCaptureFile(state, input);
            if (state.stop) break;
        }
    }
    return finishRun(state);
}
