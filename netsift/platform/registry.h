// The read-only registry calls of the web page launcher. Windows builds use the real
// registry; elsewhere this stand-in answers them from a small text file.
//
// Where the file is: the path in the environment variable NETSIFT_REGISTRY. When that is
// unset or empty, a built-in registry is used in which ".html" names the class
// "netsift.html", whose open command is "xdg-open", so that a browser page opens the way
// the desktop opens any web page. A file that cannot be read is an empty registry. The file
// is read afresh by every RegOpenKeyA, so editing it needs no restart.
//
// What the file holds: one key under HKEY_CLASSES_ROOT per line,
//
//     <key path> = <type> <data>
//     <key path>
//
// The key path is everything before the first " = ", blanks around it dropped; a line with
// no " = " declares a key without a default value. The type is REG_SZ, REG_EXPAND_SZ,
// REG_MULTI_SZ or REG_DWORD; the data is the rest of the line after the one blank that
// follows the type, taken verbatim (quotes, backslashes and leading blanks included). In
// REG_MULTI_SZ data "|" separates the strings; REG_DWORD data is a number (decimal, or hex
// with 0x). Blank lines and lines whose first non-blank character is '#' or ';' are
// comments; a line with an unknown type or a bad number is ignored. Example:
//
//     .html = REG_SZ netsift.html
//     netsift.html\shell\open\command = REG_SZ "C:\Program Files\Browser\browse.exe" "%1"
//
// As in Windows, key paths compare without regard to the case of A-Z and a key exists when
// it is listed or when a listed key lies below it; a later line for the same key replaces
// an earlier one. Only the default value (a null or empty value name) is served,
// and only HKEY_CLASSES_ROOT can be opened from; any other parent is ERROR_INVALID_HANDLE.
#pragma once

#include "platform/win32_types.h"

#if !defined(_WIN32)

struct RegistryKey;
using HKEY = RegistryKey*;
using PHKEY = HKEY*;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

// Opens subKey below parent; ERROR_FILE_NOT_FOUND when there is no such key.
LONG RegOpenKeyA(HKEY parent, LPCSTR subKey, PHKEY result);

// Reads the key's default value: its type into *type, its bytes (strings with their
// terminator) into data when *dataSize can hold them, else ERROR_MORE_DATA; *dataSize
// receives the value's size either way.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);

LONG RegCloseKey(HKEY key);

#endif
