// siftcap: decodes the frames of capture files and live interfaces with the NetSift library.
#include <cstdio>
#include <string>

#include "siftcap/capture_file.h"
#include "siftcap/exit_codes.h"
#include "siftcap/library_loader.h"
#include "siftcap/live_capture.h"
#include "siftcap/options.h"
#include "siftcap/run_state.h"

using namespace siftcap;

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
    const LoadedLibrary library = loadLibrary(options.dataDir, error);
    if (!library.decodePacket) {
        std::fprintf(stderr, "siftcap: %s\n", error.c_str());
        return kExitNoLibrary;
    }

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    RunState state;
    state.options = &options;
    state.decoder = makeFrameDecoder(library.decodePacket, options.request);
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
