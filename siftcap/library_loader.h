// Finds the data files, then loads the library from inside their folder: the library reads
// PROTOCOL.PTC and SYSTEM.BIN from the current directory while it is being loaded.
#pragma once

#include <string>

#include "netsift/netsift.h"

namespace siftcap {

using DecodePacketFn = decltype(&decodePacket);

struct LoadedLibrary {
    DecodePacketFn decodePacket = nullptr;
    std::string dataDir;
    std::string libraryPath;
};

// On failure returns a library with no decodePacket and puts one line for the user in error.
// The current directory is the same on return as on entry.
LoadedLibrary loadLibrary(const std::string& explicitDataDir, std::string& error);

}  // namespace siftcap
