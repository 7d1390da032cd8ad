// The stand-in registry: its text file and the Win32 contract of the three calls.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch_sandbox.h"

namespace {
using netsift::testing::LaunchSandbox;

// The outcome of reading a key's default value: type 0 and no bytes whenever a call failed.
struct Value {
    LONG status;
    DWORD type;
    std::vector<BYTE> bytes;
};

// Opens path and reads its default value; status is the first call that failed.
Value read(const char* path) {
    HKEY key = nullptr;
    if (LONG status = RegOpenKeyA(HKEY_CLASSES_ROOT, path, &key); status != ERROR_SUCCESS) return {status, 0, {}};
    BYTE data[64] = {};
    DWORD type = 0;
    // size goes in as the buffer's capacity and comes back as the bytes stored, which bounds the
    // vector below.
    DWORD size = sizeof data;
    LONG status = RegQueryValueExA(key, "", nullptr, &type, data, &size);
    // The key is closed whether or not the query succeeded, and the close must succeed either way.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    if (status != ERROR_SUCCESS) return {status, 0, {}};
    return {status, type, std::vector<BYTE>(data, data + size)};
}

std::vector<BYTE> bytes(std::string_view text) { return {text.begin(), text.end()}; }
// A string value: its characters and the terminator.
std::vector<BYTE> sz(std::string_view text) {
    std::vector<BYTE> value = bytes(text);
    value.push_back(0);
    return value;
}

TEST(RegistryStandIn, ReadsKeysAndValuesFromTheFile) {
    LaunchSandbox sandbox;
    // The file's rules as these cases show them. Lines starting with # or ; (indented too) and
    // blank lines are skipped. After the type word one blank is dropped and the rest is kept
    // verbatim, minus a trailing carriage return. REG_EXPAND_SZ is stored unexpanded, and |
    // separates REG_MULTI_SZ strings. A later line for the same path in other case replaces the
    // earlier one. A bad number or an unknown type leaves no readable value, and a bare path makes
    // a key without one.
    sandbox.writeRegistry(
        "# comment\n"
        "  ; another comment\n"
        "\n"
        "plain = REG_SZ  two blanks kept, \"quotes\" and \\backslashes\\ \r\n"
        "expand = REG_EXPAND_SZ %PATH%\n"
        "multi = REG_MULTI_SZ a|bc\n"
        "number = REG_DWORD 0x01020304\n"
        "replaced = REG_SZ first\n"
        "REPLACED = REG_SZ second\n"
        "bad number = REG_DWORD twelve\n"
        "unknown type = REG_QWORD 1\n"
        "parent\\child\\leaf = REG_SZ x\n"
        "empty\n");
    // REG_DWORD is stored little-endian, so 0x01020304 reads back as 04 03 02 01. NUMBER finds
    // number because paths compare without case.
    const struct {
        const char* path;
        Value expected;
    } cases[] = {
        {"plain", {ERROR_SUCCESS, REG_SZ, sz(" two blanks kept, \"quotes\" and \\backslashes\\ ")}},
        {"expand", {ERROR_SUCCESS, REG_EXPAND_SZ, sz("%PATH%")}},
        {"multi", {ERROR_SUCCESS, REG_MULTI_SZ, bytes(std::string_view("a\0bc\0\0", 6))}},
        {"NUMBER", {ERROR_SUCCESS, REG_DWORD, {4, 3, 2, 1}}},
        {"replaced", {ERROR_SUCCESS, REG_SZ, sz("second")}},
        {"parent\\child", {ERROR_FILE_NOT_FOUND, 0, {}}},  // exists, but has no value
        {"empty", {ERROR_FILE_NOT_FOUND, 0, {}}},
        {"bad number", {ERROR_FILE_NOT_FOUND, 0, {}}},
        {"unknown type", {ERROR_FILE_NOT_FOUND, 0, {}}},
        {"parent\\chi", {ERROR_FILE_NOT_FOUND, 0, {}}},
        {"absent", {ERROR_FILE_NOT_FOUND, 0, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Value got = read(c.path);
        EXPECT_EQ(got.status, c.expected.status);
        EXPECT_EQ(got.type, c.expected.type);
        EXPECT_EQ(got.bytes, c.expected.bytes);
    }
    // Writing parent\child\leaf made every ancestor a key, so parent opens although no line names
    // it.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "parent", &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST(RegistryStandIn, QueryFollowsTheWin32Contract) {
    LaunchSandbox sandbox;
    sandbox.writeRegistry("key = REG_SZ abcdef\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "key", &key), ERROR_SUCCESS);

    BYTE small[4] = {'-', '-', '-', '-'};
    DWORD type = 0;
    DWORD size = sizeof small;
    // With too small a buffer the query gives ERROR_MORE_DATA, sets size to the 7 bytes abcdef and
    // its terminator need, and leaves the buffer untouched.
    EXPECT_EQ(RegQueryValueExA(key, "", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(std::string(small, small + 4), "----");

    size = 0;
    // A null data pointer asks only for the size, and a null value name means the default value,
    // as the empty name does.
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(RegQueryValueExA(key, "named", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Only HKEY_CLASSES_ROOT is accepted as a root. An empty subkey path is a bad key, and the
    // root itself cannot be queried.
    HKEY other = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
    EXPECT_EQ(RegOpenKeyA(other, "key", &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "", &key), ERROR_BADKEY);
    EXPECT_EQ(RegQueryValueExA(HKEY_CLASSES_ROOT, "", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST(RegistryStandIn, BuiltInAssociationOpensWithTheDesktopOpener) {
    LaunchSandbox sandbox;
    // The variable is unset after the sandbox remembered it, so the sandbox's destructor restores
    // it. With no registry file named, the built-in association answers.
    unsetenv("NETSIFT_REGISTRY");
    Value html = read(".html");
    ASSERT_EQ(html.status, ERROR_SUCCESS);
    ASSERT_EQ(html.type, REG_SZ);
    const std::string command = std::string(reinterpret_cast<const char*>(html.bytes.data())) + "\\shell\\open\\command";
    Value open = read(command.c_str());
    EXPECT_EQ(open.type, REG_SZ);
    EXPECT_EQ(open.bytes, sz("xdg-open"));
}

}  // namespace
