// decodePacket: the fixed export, served by the process-wide decoder one call at a time.
#include "api/process_state.h"
#include "netsift/netsift.h"
#include "platform/message_box.h"

using namespace netsift;

extern "C" NETSIFT_API int NETSIFT_CALL decodePacket(DecodeRequest* request) {
    if (!request) {
        MessageBoxA(nullptr, "call to decodePacket(NULL)", "NETSIFT.DLL", MB_SYSTEMMODAL | MB_ICONERROR);
        return NETSIFT_REFUSED;
    }
    ProcessState& state = processState();
    std::lock_guard<std::mutex> hold(state.lock);
    showPendingBoxes(state);
    return serveRequest(state.decoder, *request);
}
