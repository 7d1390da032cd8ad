// The state behind the fixed exports: one process-wide decoder over the data files read
// from the current directory at load. globalVarsInit and globalVarsDestroy write it,
// decodePacket reads and uses it; each of them holds the lock for the whole call, so
// concurrent callers are served one after the other.
#pragma once

#include <cstddef>

#include "files/data_files.h"
#include "platform/process_lock.h"
#include "output/decode_state.h"

namespace netsift {

struct ProcessState {
    platform::ProcessLock lock;
    // Missing files found while the library loaded, reported at the first call of a fixed
    // export: a host that only opens sessions is never shown a box about the current
    // directory's files.
    bool protocolFileMissing = false;
    bool nameFileMissing = false;
    DataFiles data;                      // inside its stores (descriptions, names, graph, name extensions)
    uint8_t* fieldListBuffer = nullptr;  // the decoder's field-list store
    Decoder decoder{&data, nullptr};
};

ProcessState& processState();

// What loading the library does: globalVarsInit, with the boxes of missing files kept for
// the first call of a fixed export.
void attachProcess();

// Shows the boxes kept by attachProcess (the caller holds the lock).
void showPendingBoxes(ProcessState& state);

// How the stores are obtained; tests swap it to exercise allocation failure.
using StoreAllocator = void* (*)(std::size_t);
using StoreReleaser = void (*)(void*);
void setStoreAllocator(StoreAllocator allocate, StoreReleaser release);

}  // namespace netsift
