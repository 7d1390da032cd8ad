// setURL: opens one of the library's web pages in the user's default browser.
#include "launcher/web_page.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "netsift/netsift.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace netsift {
namespace {
// Both work buffers of a call: the command line and the environment expansion.
constexpr DWORD kBufferChars = 1024;
using CommandBuffer = char[kBufferChars];

// Appends piece whole or not at all, so a command that would not fit is refused rather
// than cut into a different command.
bool appendWhole(CommandBuffer& buffer, std::string_view piece) {
    const std::size_t used = std::strlen(buffer);
    if (piece.size() >= kBufferChars - used) return false;
    std::memcpy(buffer + used, piece.data(), piece.size());
    buffer[used + piece.size()] = '\0';
    return true;
}

// Reads the key's default value. One byte is kept back for a terminator, because the
// registry also keeps strings that were stored without one.
bool readDefaultValue(HKEY key, CommandBuffer& buffer, DWORD& type) {
    DWORD size = kBufferChars - 1;
    if (RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;
    buffer[size] = '\0';
    return true;
}

void lowerCase(char* text) {
    for (; *text != '\0'; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

// Turns the stored open command into the command line for pageAddress; false when the
// result would not fit.
bool composeCommand(CommandBuffer& command, DWORD type, const char* pageAddress) {
    if (type == REG_EXPAND_SZ) {
        char expanded[kBufferChars];
        DWORD needed = ExpandEnvironmentStringsA(command, expanded, kBufferChars);
        if (needed == 0 || needed > kBufferChars) return false;
        expanded[kBufferChars - 1] = '\0';
        std::memcpy(command, expanded, kBufferChars);
    }
    lowerCase(command);
    // The program ends with its first ".exe"; whatever the association adds after it (a
    // closing quote, switches, a %1 placeholder) gives way to the page address.
    if (char* exe = std::strstr(command, ".exe")) {
        exe[4] = '\0';
        if (command[0] == '"' && !appendWhole(command, "\"")) return false;
    }
    return appendWhole(command, " ") && appendWhole(command, pageAddress);
}
}  // namespace

const char* pageAddress(int page) {
    switch (page) {
        case NETSIFT_PAGE_PRODUCT: return kProductPage;
        case NETSIFT_PAGE_MAILING_LIST: return kMailingListPage;
        default: return kHomePage;
    }
}

int openWebPage(const char* extension, const char* pageAddress) {
    if (extension == nullptr || pageAddress == nullptr) return 0;
    CommandBuffer command = {};
    DWORD type = REG_NONE;

    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, extension, &key) != ERROR_SUCCESS) return 0;
    if (!readDefaultValue(key, command, type) || type != REG_SZ) {
        RegCloseKey(key);
        return 0;
    }
    if (RegCloseKey(key) != ERROR_SUCCESS) return 0;

    if (!appendWhole(command, "\\shell\\open\\command")) return 0;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, command, &key) != ERROR_SUCCESS) return 0;
    command[0] = '\0';
    // Of a REG_MULTI_SZ only the first string counts: it ends at the first terminator.
    if (!readDefaultValue(key, command, type) ||
        (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) ||
        !composeCommand(command, type, pageAddress)) {
        RegCloseKey(key);
        return 0;
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    if (started) {
        // The launcher does not wait for the browser; it only lets go of its handles.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        const DWORD error = GetLastError();
        std::printf("\nCreate process error %d", static_cast<int>(error));
    }
    RegCloseKey(key);
    return started ? 1 : 0;
}

}  // namespace netsift

extern "C" NETSIFT_API int NETSIFT_CALL setURL(int page) {
    return netsift::openWebPage(".html", netsift::pageAddress(page));
}
