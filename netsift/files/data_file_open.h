// Opening a data file for reading: regular files only and of a bounded size, so that a
// FIFO, a device or a folder under the data file's name is refused at once instead of
// hanging or reading without end.
#pragma once

#include <cstddef>
#include <cstdio>

#include "files/data_files.h"

namespace netsift {

// Both data files are far below this: the fixed parts hold at most 100000 bytes each,
// the graph and name extension sections at most their stores.
constexpr std::size_t kMaxDataFileBytes = 4u << 20;

// The file at path open for binary reading, or null with failure saying why (status
// missing when it cannot be opened or is not a file, with systemError set by a failed
// open; corrupt when it is too large).
std::FILE* openDataFile(const char* path, LoadOutcome& failure);

}  // namespace netsift
