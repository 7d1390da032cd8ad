// The process-wide stores: allocated and filled from the current directory at load,
// released at unload.
#include <cstdlib>
#include <initializer_list>

#include "api/process_state.h"
#include "files/file_layout.h"
#include "files/graph_format.h"
#include "netsift/netsift.h"
#include "platform/message_box.h"

namespace netsift {

ProcessState& processState() {
    // Made on first use, so it exists before the load hook's first call whatever order
    // the loader runs initialisers in; trivially destructible, so it outlives the unload
    // hook's call too.
    static ProcessState state;
    return state;
}

namespace {
StoreAllocator allocateStore = std::malloc;
StoreReleaser releaseStore = std::free;

void releaseAll(ProcessState& state) {
    // Forgetting each store as it is freed makes a second globalVarsDestroy harmless.
    for (uint8_t** store : {&state.data.descriptionBuffer, &state.data.nameBuffer, &state.fieldListBuffer,
                            &state.data.graphBuffer, &state.data.nameExtensionBuffer}) {
        if (*store) releaseStore(*store);
        *store = nullptr;
    }
    state.data.descriptionsLoaded = 0;
    state.data.templateTable = nullptr;
    state.data.graph = {};
    forgetNameTables(state.data);
    state.decoder.attach(&state.data, nullptr);
}

// The files of the current directory, the protocol descriptions first. A missing file is
// reported in a message box; a corrupt PROTOCOL.PTC is left unloaded without a word, and
// a cut SYSTEM.BIN keeps the tables read before the cut.
void loadCurrentDirectory(ProcessState& state) {
    state.protocolFileMissing = loadProtocolFile(state.data, "PROTOCOL.PTC").status == LoadStatus::missing;
    state.nameFileMissing = loadNameFile(state.data, "SYSTEM.BIN").status == LoadStatus::missing;
}

int initialise(ProcessState& state) {
    state.protocolFileMissing = state.nameFileMissing = false;
    state.data.descriptionBuffer = state.data.nameBuffer = state.fieldListBuffer = state.data.graphBuffer =
        state.data.nameExtensionBuffer = nullptr;
    struct { uint8_t** store; std::size_t size; } const plan[] = {
        {&state.data.descriptionBuffer, kDescriptionBufferSize},
        {&state.data.nameBuffer, kNameBufferSize},
        {&state.fieldListBuffer, kFieldListBufferSize},
    };
    for (const auto& step : plan) {
        *step.store = static_cast<uint8_t*>(allocateStore(step.size));
        if (!*step.store) {
            releaseAll(state);
            return NETSIFT_REFUSED;
        }
    }
    // The parse graph's store comes after them and is not needed to work: without it the
    // fixed rules decode alone, as with a file that has no graph.
    state.data.graphBuffer = static_cast<uint8_t*>(allocateStore(graph::kStoreBytes));
    // So does the name extension store: without it the directory's tables name alone.
    state.data.nameExtensionBuffer = static_cast<uint8_t*>(allocateStore(names::kStoreBytes));
    state.decoder.attach(&state.data, state.fieldListBuffer);
    loadCurrentDirectory(state);
    return NETSIFT_OK;
}
}  // namespace

void showPendingBoxes(ProcessState& state) {
    if (state.protocolFileMissing)
        MessageBoxA(nullptr,
                    "Please make shure that the PROTOCOL.PTC file is located on the same directory as the "
                    "NETSIFT.DLL file. Without properly loaded PROTOCOL.PTC protocol decoder won't be functional.",
                    "NETSFT.DLL:  error loading file PROTOCOL.PTC", MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
    if (state.nameFileMissing)
        MessageBoxA(nullptr,
                    "Please make shure that the SYSTEM.BIN file is located on the same directory as the "
                    "NETSIFT.DLL file. Without properly loaded SYSTEM.BIN file protocol decoder abilities are "
                    "decreased.",
                    "NETSIFT.DLL:  error loading file SYSTEM.BIN", MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
    state.protocolFileMissing = state.nameFileMissing = false;
}

void attachProcess() {
    ProcessState& state = processState();
    platform::Hold hold(state.lock);
    initialise(state);
}

void setStoreAllocator(StoreAllocator allocate, StoreReleaser release) {
    allocateStore = allocate ? allocate : std::malloc;
    releaseStore = release ? release : std::free;
}

}  // namespace netsift

using namespace netsift;

extern "C" NETSIFT_API int NETSIFT_CALL globalVarsInit(void) {
    ProcessState& state = processState();
    platform::Hold hold(state.lock);
    const int result = initialise(state);
    showPendingBoxes(state);
    return result;
}

extern "C" NETSIFT_API int NETSIFT_CALL globalVarsDestroy(void) {
    ProcessState& state = processState();
    platform::Hold hold(state.lock);
    releaseAll(state);
    state.protocolFileMissing = state.nameFileMissing = false;
    return NETSIFT_OK;
}
