// The protocol description loader over any PROTOCOL.PTC (the shipped SYSTEM.BIN beside
// it), then decodes of the sample program's frames with whatever was loaded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.h"

using namespace netsift::fuzz;

namespace {
std::string folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceMessageBoxes();
    folder = scratchFolder();
    copyShippedFile("SYSTEM.BIN", folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFile(folder + "/PROTOCOL.PTC", std::span<const uint8_t>(data, size));
    reloadDataFiles(folder);
    decodeSampleFrames();
    return 0;
}
