/*
 * Sends each non-Windows MessageBoxA call to the hook when one is set; otherwise it prints one
 * line on standard error and answers IDOK without waiting.
 */
#include "platform/message_box.h"

#if !defined(_WIN32)
#include <cstdio>

namespace netsift::platform {
namespace {
// Stays null until setMessageBoxHook is called, and a null hook brings back the printed line.
MessageBoxHook messageBoxHook = nullptr;
}
void setMessageBoxHook(MessageBoxHook hook) { messageBoxHook = hook; }

int showMessageBox(const char* text, const char* caption, unsigned style) {
    if (messageBoxHook) return messageBoxHook(text, caption, style);
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    return IDOK;
}
}  // namespace netsift::platform

int MessageBoxA(void* /*owner*/, const char* text, const char* caption, unsigned style) {
    return netsift::platform::showMessageBox(text, caption, style);
}
#endif
