// Message boxes. Windows builds use the real MessageBoxA. Elsewhere there are two
// stand-ins behind the same declaration, and a program links one of them:
// - the library's (message_box.cpp, in netsift_platform) shows the box as one line on
//   standard error ("caption: text") and returns IDOK at once: a decoding host must never
//   stall on a missing data file. Tests can take every box through a hook instead.
// - the console program's (console_box.cpp, in netsift_console_box), for a program that
//   pauses on purpose: when standard input is a terminal it shows the line with a prompt
//   and waits for Enter (the OK button); otherwise it shows the line and returns IDOK at
//   once, so the program never hangs in a pipe or a CI job. It flushes standard output
//   first, so the box comes after what the program printed before it.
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
