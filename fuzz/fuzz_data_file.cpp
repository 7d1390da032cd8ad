// One data file loader over arbitrary contents (the other shipped file beside it), then
// decodes of the sample program's frames with whatever was loaded. Built twice: as
// fuzz_protocol_file (FUZZED_FILE "PROTOCOL.PTC") and fuzz_name_file ("SYSTEM.BIN").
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
    copyShippedFile(SHIPPED_FILE, folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFile(folder + "/" FUZZED_FILE, std::span<const uint8_t>(data, size));
    reloadDataFiles(folder);
    decodeSampleFrames();
    return 0;
}
