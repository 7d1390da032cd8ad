// Runs the library's set-up when the shared object is loaded and its tear-down when it
// is unloaded, as the process attach and detach notifications do for the Windows DLL.
// The set-up reads the data files of the current directory as globalVarsInit does; a
// missing file's box waits for the first call of a fixed export, so a host that only
// opens sessions is never shown one.
#include "api/process_state.h"
#include "netsift/netsift.h"

#if defined(_WIN32)
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH: netsift::attachProcess(); break;  // loads even when a store is missing
        case DLL_PROCESS_DETACH: globalVarsDestroy(); break;
        default: break;  // thread notifications do nothing
    }
    return TRUE;
}
#else
__attribute__((constructor)) static void netsiftProcessAttach() { netsift::attachProcess(); }
__attribute__((destructor)) static void netsiftProcessDetach() { globalVarsDestroy(); }
#endif
