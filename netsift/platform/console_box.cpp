// The message box of console programs that pause on purpose (the sample program between
// its frames). Linked into such a program in place of the library's box; see message_box.h.
#include "platform/message_box.h"

#if !defined(_WIN32)
#include <unistd.h>

#include <cstdio>

int MessageBoxA(void* /*owner*/, const char* text, const char* caption, unsigned /*style*/) {
    // The box comes after everything the program has printed so far, as on a console.
    std::fflush(stdout);
    const char* shownCaption = caption ? caption : "";
    const char* shownText = text ? text : "";
    if (!isatty(STDIN_FILENO)) {
        // Nobody can press OK: show the box and go on, so a pipe or a CI job never hangs.
        std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
        std::fflush(stderr);
        return IDOK;
    }
    std::fprintf(stderr, "%s: %s [OK: press Enter] ", shownCaption, shownText);
    std::fflush(stderr);
    for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
    }
    return IDOK;
}
#endif
