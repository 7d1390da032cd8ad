// The state behind the fixed exports: one process-wide decoder over the data files read
// from the current directory at load. globalVarsInit and globalVarsDestroy write it,
// decodePacket reads and uses it; each of them holds the lock for the whole call, so
// concurrent callers are served one after the other.
#pragma once

#include <cstddef>
#include <mutex>

#include "files/data_files.h"
#include "output/decode_state.h"

namespace netsift {

struct ProcessState {
    std::mutex lock;
    DataFiles data;                      // inside descriptionBuffer and nameBuffer
    uint8_t* fieldListBuffer = nullptr;  // the decoder's field-list store
    Decoder decoder{&data, nullptr};
};

ProcessState& processState();

// How the stores are obtained; tests swap it to exercise allocation failure.
using StoreAllocator = void* (*)(std::size_t);
using StoreReleaser = void (*)(void*);
void setStoreAllocator(StoreAllocator allocate, StoreReleaser release);

}  // namespace netsift
