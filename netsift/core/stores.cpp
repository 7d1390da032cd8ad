// The library-wide decode state and the three stores, with their allocation at load
// and release at unload.
#include <cstdlib>
#include <initializer_list>

#include "core/decode_state.h"
#include "names/name_file.h"
#include "netsift/netsift.h"

namespace netsift {

DecodeStateVars DecodeState;

uint8_t* DescriptionBuffer = nullptr;
uint8_t* NameBuffer = nullptr;
uint8_t* FieldListBuffer = nullptr;

namespace {
StoreAllocator allocateStore = std::malloc;
StoreReleaser releaseStore = std::free;

void releaseAll() {
    // Forgetting each store as it is freed makes a second globalVarsDestroy harmless.
    for (uint8_t** store : {&DescriptionBuffer, &NameBuffer, &FieldListBuffer}) {
        if (*store) releaseStore(*store);
        *store = nullptr;
    }
}
}  // namespace

void setStoreAllocator(StoreAllocator allocate, StoreReleaser release) {
    allocateStore = allocate ? allocate : std::malloc;
    releaseStore = release ? release : std::free;
}

}  // namespace netsift

using namespace netsift;

extern "C" NETSIFT_API int NETSIFT_CALL globalVarsInit(void) {
    DescriptionBuffer = NameBuffer = FieldListBuffer = nullptr;
    struct { uint8_t** store; std::size_t size; } const plan[] = {
        {&DescriptionBuffer, kDescriptionBufferSize},
        {&NameBuffer, kNameBufferSize},
        {&FieldListBuffer, kFieldListBufferSize},
    };
    for (const auto& step : plan) {
        *step.store = static_cast<uint8_t*>(allocateStore(step.size));
        if (!*step.store) {
            releaseAll();
            return NETSIFT_REFUSED;
        }
    }
    loadNameTables();
    return NETSIFT_OK;
}

extern "C" NETSIFT_API int NETSIFT_CALL globalVarsDestroy(void) {
    releaseAll();
    return NETSIFT_OK;
}
