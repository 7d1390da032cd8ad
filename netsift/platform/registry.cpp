/*
 * Emulates the Win32 registry calls over a text that lists key paths under HKEY_CLASSES_ROOT, one
 * per line, either as "path = TYPE data" or as a bare path. On each call, RegOpenKeyA rereads the
 * whole text and scans it with findKey. It copies the matching line's value into a new RegistryKey
 * and returns that object as the handle. RegQueryValueExA reads only that copy's default value,
 * and RegCloseKey deletes it.
 */
#include "platform/registry.h"

#if !defined(_WIN32)
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// An open key holds a copy of its default value, so a key stays valid whatever happens to
// the file while it is open.
struct RegistryKey {
    // False for a key listed without a value, or for a key found only because a listed key lies
    // below it.
    bool hasValue = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

namespace {
// Used when NETSIFT_REGISTRY is unset or empty.
constexpr std::string_view kBuiltInRegistry =
    ".html = REG_SZ netsift.html\n"
    "netsift.html\\shell\\open\\command = REG_SZ xdg-open\n";

std::string registryText() {
    const char* path = std::getenv("NETSIFT_REGISTRY");
    if (path == nullptr || *path == '\0') return std::string(kBuiltInRegistry);
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives empty text, so every key then reads as missing.
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

std::string_view leftTrimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

std::string_view trimmed(std::string_view text) {
    text = leftTrimmed(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Paths compare without regard to ASCII case, as registry key names do.
bool samePath(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i])) return false;
    return true;
}

// A key exists when it is listed or when a listed key lies below it.
bool liesBelow(std::string_view listed, std::string_view path) {
    // For example, listed "a\b\c" makes path "a\b" exist: index 3 of the listed path is a
    // backslash, and its first three characters match the path.
    return listed.size() > path.size() && listed[path.size()] == '\\' &&
           samePath(listed.substr(0, path.size()), path);
}

void appendText(std::vector<BYTE>& data, std::string_view text) {
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(0);
}

// Converts one line's type and data into the value's bytes; false for a line to ignore.
bool parseValue(std::string_view typeAndData, RegistryKey& key) {
    typeAndData = leftTrimmed(typeAndData);
    // The type ends at the first space, and everything after that space is the data, kept as
    // written.
    std::size_t blank = typeAndData.find(' ');
    std::string_view type = typeAndData.substr(0, blank);
    std::string_view data = blank == std::string_view::npos ? std::string_view{} : typeAndData.substr(blank + 1);
    key.data.clear();
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        key.type = type == "REG_SZ" ? REG_SZ : REG_EXPAND_SZ;
        appendText(key.data, data);
    } else if (type == "REG_MULTI_SZ") {
        key.type = REG_MULTI_SZ;
        // Each '|' ends one string and an extra NUL ends the list, so "a|b" gives a\0b\0\0 and
        // empty data gives two NULs.
        for (;;) {
            std::size_t bar = data.find('|');
            appendText(key.data, data.substr(0, bar));
            if (bar == std::string_view::npos) break;
            data.remove_prefix(bar + 1);
        }
        key.data.push_back(0);
    } else if (type == "REG_DWORD") {
        std::string number(trimmed(data));
        char* stop = nullptr;
        errno = 0;
        // Base 0 reads a 0x prefix as hex and a leading 0 as octal. The '-' check is needed
        // because strtoul accepts a minus sign and negates the value. The range check matters
        // where unsigned long is wider than 32 bits.
        unsigned long value = std::strtoul(number.c_str(), &stop, 0);
        if (number.empty() || *stop != '\0' || errno != 0 || value > 0xFFFFFFFFul || number[0] == '-') return false;
        key.type = REG_DWORD;
        // The low byte is stored first, so 0x01020304 gives the bytes 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8) key.data.push_back(static_cast<BYTE>(value >> shift));
    } else {
        return false;
    }
    key.hasValue = true;
    return true;
}

// Looks the key up in the registry text; false when it does not exist.
bool findKey(std::string_view path, RegistryKey& key) {
    // The scan covers the whole text with no early exit, so the last matching line decides the
    // value.
    const std::string text = registryText();
    std::string_view rest = text;
    bool found = false;
    while (!rest.empty()) {
        std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
        // Lines ending in CRLF are read the same way as lines ending in LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#' || content.front() == ';') continue;

        // The separator is " = " with its spaces; a line without it names a key that has no value.
        std::size_t equals = line.find(" = ");
        std::string_view listed = trimmed(line.substr(0, equals));
        if (listed.empty()) continue;
        if (samePath(listed, path)) {
            RegistryKey candidate;
            // A bare listing clears any value an earlier line gave the same path, while a line
            // with an unknown or malformed value is skipped and keeps the earlier value.
            if (equals == std::string_view::npos) {
                key = candidate;
                found = true;
            } else if (parseValue(line.substr(equals + 3), candidate)) {
                key = std::move(candidate);
                found = true;
            }
        } else if (liesBelow(listed, path)) {
            found = true;
        }
    }
    return found;
}

// The root is a predefined handle rather than an opened key, so it cannot be queried.
bool isOpenKey(HKEY key) { return key != nullptr && key != HKEY_CLASSES_ROOT; }
}  // namespace

LONG RegOpenKeyA(HKEY parent, LPCSTR subKey, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    // subKey is the full path from the root, because HKEY_CLASSES_ROOT is the only parent
    // accepted.
    if (parent != HKEY_CLASSES_ROOT) return ERROR_INVALID_HANDLE;
    if (subKey == nullptr || *subKey == '\0') return ERROR_BADKEY;
    try {
        auto key = std::make_unique<RegistryKey>();
        // When the key is missing, the unique_ptr frees the new key and result is left unchanged.
        if (!findKey(subKey, *key)) return ERROR_FILE_NOT_FOUND;
        *result = key.release();
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
    if (!isOpenKey(key)) return ERROR_INVALID_HANDLE;
    if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    // Only the default value exists, which means a null or empty value name.
    if ((valueName != nullptr && *valueName != '\0') || !key->hasValue) return ERROR_FILE_NOT_FOUND;
    const auto size = static_cast<DWORD>(key->data.size());
    if (type != nullptr) *type = key->type;
    // A buffer that is too small gets the needed size and ERROR_MORE_DATA with nothing copied,
    // although type has already been filled in.
    if (data != nullptr && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    // Passing a null data pointer with dataSize set only asks for the size.
    if (data != nullptr) std::memcpy(data, key->data.data(), size);
    if (dataSize != nullptr) *dataSize = size;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    // Closing the root does nothing and succeeds; any other handle is the RegistryKey that
    // RegOpenKeyA allocated.
    if (key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
    if (key == nullptr) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}
#endif
