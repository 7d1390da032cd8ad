// The name table loader over any SYSTEM.BIN (the shipped PROTOCOL.PTC beside it), then
// decodes of the sample program's frames with whatever was loaded.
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
    copyShippedFile("PROTOCOL.PTC", folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFile(folder + "/SYSTEM.BIN", std::span<const uint8_t>(data, size));
    reloadDataFiles(folder);
    decodeSampleFrames();
    return 0;
}
