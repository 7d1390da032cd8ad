// The process stand-ins: command-line splitting, environment expansion, and starting a
// program without waiting for it and without leaving a zombie.
#include "platform/command_line.h"
#include "platform/process.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "launch_sandbox.h"

namespace {
using netsift::platform::splitCommandLine;
using Words = std::vector<std::string>;

// Each case pairs a command line with the words splitCommandLine must return. The first word ends
// at its closing quote, so in "c:\dir\"x y the backslash escapes nothing and the word is c:\dir\x.
// In later words backslashes count only before a quote, so a\\"b c" gives a\b c: the quote opens a
// quoted run that takes in the blank.
TEST(CommandLine, SplitsByTheWindowsRules) {
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {" \t prog\t a  ", {"prog", "a"}},
        {"", {}},
        {"   ", {}},
        {R"("c:\program files\x.exe" "a b" c)", {R"(c:\program files\x.exe)", "a b", "c"}},
        {R"("c:\dir\"x y)", {R"(c:\dir\x)", "y"}},  // the program name knows no escapes
        {R"(c:\dir\"x y")", {R"(c:\dir\x y)"}},
        {R"(p a\\b c\)", {"p", R"(a\\b)", R"(c\)"}},  // backslashes before no quote stay
        {R"(p a\\"b c")", {"p", R"(a\b c)"}},         // 2n backslashes: n, and the quote quotes
        {R"(p a\\\"b c)", {"p", R"(a\"b)", "c"}},     // 2n+1 backslashes: n and a literal quote
        {R"(p "a""b" c)", {"p", R"(a"b)", "c"}},      // "" inside quotes is a quote
        {R"(p "" x)", {"p", "", "x"}},
        {R"(p "open)", {"p", "open"}},
    };
    // Streaming the line tags each failure with the case it came from.
    for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.words) << c.line;
}

TEST(ExpandEnvironmentStrings, ReplacesSetVariablesOnly) {
    setenv("NETSIFT_TEST_A", "alpha", 1);
    setenv("NETSIFT_TEST_EMPTY", "", 1);
    unsetenv("NETSIFT_TEST_UNSET");
    // A reference to an unset variable stays as written, and so do percents with no name between
    // them. In the last case the unset reference keeps its leading percent and name, and its
    // closing percent opens the reference to NETSIFT_TEST_A, giving %NETSIFT_TEST_UNSETalpha.
    const struct {
        const char* source;
        const char* expanded;
    } cases[] = {
        {"x%NETSIFT_TEST_A%y", "xalphay"},
        {"%NETSIFT_TEST_A%%NETSIFT_TEST_A%", "alphaalpha"},
        {"[%NETSIFT_TEST_EMPTY%]", "[]"},
        {"%NETSIFT_TEST_UNSET%", "%NETSIFT_TEST_UNSET%"},
        {"100% sure", "100% sure"},
        {"%%", "%%"},
        {"%NETSIFT_TEST_UNSET%NETSIFT_TEST_A%", "%NETSIFT_TEST_UNSETalpha"},
    };
    for (const auto& c : cases) {
        char out[64];
        // The 64-byte buffer holds every expansion here, and the returned count includes the
        // terminator, so xalphay reports 8.
        DWORD needed = ExpandEnvironmentStringsA(c.source, out, sizeof out);
        EXPECT_STREQ(out, c.expanded) << c.source;
        EXPECT_EQ(needed, std::strlen(c.expanded) + 1) << c.source;
    }
}

TEST(ExpandEnvironmentStrings, ReportsTheNeedAndStaysInsideASmallBuffer) {
    setenv("NETSIFT_TEST_A", "alpha", 1);
    char out[8];
    std::memset(out, '#', sizeof out);
    // alpha-alpha is 11 characters, so 12 is reported even though only 4 bytes are offered. Bytes
    // 4 to 7 must keep their # fill, showing that nothing is written past the stated size. A null
    // source yields 0.
    EXPECT_EQ(ExpandEnvironmentStringsA("%NETSIFT_TEST_A%-%NETSIFT_TEST_A%", out, 4), 12u);
    EXPECT_EQ(std::string(out + 4, out + 8), "####");
    EXPECT_EQ(ExpandEnvironmentStringsA(nullptr, out, sizeof out), 0u);
}

TEST(CreateProcess, StartsWithoutWaitingAndLeavesNoChild) {
    netsift::testing::LaunchSandbox sandbox;
    sandbox.addProgram("netsift-recorder");
    // CreateProcessA takes a writable command line, hence the array. The backslash-escaped quotes
    // reach the program as literal quote characters.
    char line[] = R"(netsift-recorder "two words" \"quoted\")";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    EXPECT_NE(process.dwProcessId, 0u);
    // The program is no child of ours, so nothing is left for us to reap.
    int status = 0;
    // waitpid with -1 and WNOHANG fails with ECHILD only when this process has no children at all,
    // so the started program was not left as one.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(sandbox.received(), (Words{"netsift-recorder", "two words", "\"quoted\""}));
}

TEST(CreateProcess, FailuresSetTheLastError) {
    netsift::testing::LaunchSandbox sandbox;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    char missing[] = "netsift-no-such-program --x";
    char blanks[] = "   ";
    char fine[] = "true";
    const struct {
        char* line;
        // Any non-null environment is refused; the fine line's own array serves only as a non-null
        // pointer.
        LPVOID environment;
        DWORD error;
    } cases[] = {
        {missing, nullptr, ERROR_FILE_NOT_FOUND},
        {blanks, nullptr, ERROR_FILE_NOT_FOUND},
        {fine, fine, ERROR_INVALID_PARAMETER},  // only the caller's own environment is supported
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(CreateProcessA(nullptr, c.line, nullptr, nullptr, FALSE, 0, c.environment, nullptr, &startup,
                                    &process));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
    }
}

}  // namespace
