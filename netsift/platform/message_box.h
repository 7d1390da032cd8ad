// Message boxes. Windows builds use the real MessageBoxA; elsewhere this stand-in shows
// the box as one line on standard error ("caption: text"), and tests can take every box
// through a hook instead.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else

#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define MB_SYSTEMMODAL 0x00001000u
#define IDOK 1

namespace netsift::platform {
// When set, receives every box instead of standard error and gives its answer.
using MessageBoxHook = int (*)(const char* text, const char* caption, unsigned style);
void setMessageBoxHook(MessageBoxHook hook);
}  // namespace netsift::platform

int MessageBoxA(void* owner, const char* text, const char* caption, unsigned style);

#endif
