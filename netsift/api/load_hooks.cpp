// Runs the library's set-up when the shared object is loaded and its tear-down when it
// is unloaded, as the process attach and detach notifications do for the Windows DLL.
#include "netsift/netsift.h"

#if defined(_WIN32)
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH: globalVarsInit(); break;  // loads even when a store is missing
        case DLL_PROCESS_DETACH: globalVarsDestroy(); break;
        default: break;  // thread notifications do nothing
    }
    return TRUE;
}
#else
__attribute__((constructor)) static void netsiftProcessAttach() { globalVarsInit(); }
__attribute__((destructor)) static void netsiftProcessDetach() { globalVarsDestroy(); }
#endif
