#include "launcher/web_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launch_sandbox.h"
#include "netsift/netsift.h"

namespace netsift {
namespace {
using testing::LaunchSandbox;

// A registry whose ".html" class has the given open command.
std::string withCommand(const std::string& type, const std::string& command) {
    // The type word is spliced in so tests can store the same command as any value type; the class
    // name is always netsift.html.
    return ".html = REG_SZ netsift.html\n"
           "netsift.html\\shell\\open\\command = " + type + " " + command + "\n";
}

struct Launch {
    int result;
    std::string output;
};

// Capture starts before the call so the test sees everything setURL prints, which is nothing
// unless the start fails.
Launch launch(int page) {
    ::testing::internal::CaptureStdout();
    int result = setURL(page);
    return {result, ::testing::internal::GetCapturedStdout()};
}

struct StartCase {
    const char* what;
    std::string registry;
    // The first word doubles as the name under which the recording program is put in PATH.
    std::vector<std::string> expected;  // the words the program receives, before the page address
};

TEST(OpenWebPage, StartsTheCommandTheAssociationNames) {
    const std::string commandKey = "netsift.html\\shell\\open\\command";
    // "D:\Program Files\Browse.EXE" -nohome "%1" is lower-cased and cut after its first .exe, and
    // the opening quote gets its closing one back. The program therefore receives d:\program
    // files\browse.exe and then the page, with -nohome and "%1" dropped. Without any .exe the
    // whole command is kept, %1 unreplaced. The quote is restored only when the command starts
    // with one.
    const StartCase cases[] = {
        {"no .exe: the whole command, lower-cased, then the page",
         withCommand("REG_SZ", R"(NETSIFT-Recorder --New-Window "%1")"),
         {"netsift-recorder", "--new-window", "%1"}},
        {"quoted program: cut after its .exe, the quote put back",
         withCommand("REG_SZ", R"("D:\Program Files\Browse.EXE" -nohome "%1")"),
         {R"(d:\program files\browse.exe)"}},
        {"cut at the first .exe, even inside a folder name",
         withCommand("REG_SZ", R"(D:\TOOLS.EXE\BROWSE.EXE "%1")"),
         {R"(d:\tools.exe)"}},
        {"a command beginning with a blank gets no quote",
         withCommand("REG_SZ", R"( D:\Browse.exe -x)"),
         {R"(d:\browse.exe)"}},
        {"a command beginning with a letter gets no quote",
         withCommand("REG_SZ", R"(Browse.EXE "%1")"),
         {"browse.exe"}},
        {"REG_MULTI_SZ: only the first string counts",
         withCommand("REG_MULTI_SZ", "netsift-recorder --first|netsift-recorder --second"),
         {"netsift-recorder", "--first"}},
        {"REG_EXPAND_SZ: expanded before it is lower-cased and cut",
         withCommand("REG_EXPAND_SZ", "%NETSIFT_TEST_BROWSER% --flag"),
         {R"(d:\apps\viewer.exe)"}},
        {"REG_EXPAND_SZ: a reference to an unset variable stays as written",
         withCommand("REG_EXPAND_SZ", "netsift-recorder %NETSIFT_TEST_UNSET%"),
         {"netsift-recorder", "%netsift_test_unset%"}},
        {"class and key names compare without case",
         ".HTML = REG_SZ NetSift.Html\nnetsift.html\\Shell\\Open\\Command = REG_SZ netsift-recorder\n",
         {"netsift-recorder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh sandbox per case keeps one case's registry, PATH entry and record file from
        // reaching the next.
        LaunchSandbox sandbox;
        // The sandbox does not restore this variable, hence the unset after the loop. It expands
        // to D:\Apps\Viewer.EXE --flag, which lower-cased and cut gives d:\apps\viewer.exe.
        setenv("NETSIFT_TEST_BROWSER", R"(D:\Apps\Viewer.EXE)", 1);
        unsetenv("NETSIFT_TEST_UNSET");
        sandbox.writeRegistry(c.registry);
        sandbox.addProgram(c.expected.front());

        Launch result = launch(NETSIFT_PAGE_PRODUCT);
        EXPECT_NE(result.result, 0);
        EXPECT_EQ(result.output, "");
        std::vector<std::string> expected = c.expected;
        expected.push_back(kProductPage);
        EXPECT_EQ(sandbox.received(), expected);
    }
    unsetenv("NETSIFT_TEST_BROWSER");
}

TEST(OpenWebPage, RefusesMissingOrUnfitAssociationsWithoutOutput) {
    // 1010 characters plus the 19 of \shell\open\command make 1029, past the 1023 that fit with a
    // terminator.
    const std::string longClass(1010, 'c');  // with "\shell\open\command" past 1023 characters
    const std::string hugeClass(1500, 'c');  // past the buffer already
    const struct {
        const char* what;
        std::string registry;
    } cases[] = {
        {"no .html key", "netsift.html\\shell\\open\\command = REG_SZ netsift-recorder\n"},
        {".html without a default value", ".html\nnetsift.html\\shell\\open\\command = REG_SZ netsift-recorder\n"},
        {"class name of type REG_EXPAND_SZ",
         ".html = REG_EXPAND_SZ netsift.html\nnetsift.html\\shell\\open\\command = REG_SZ netsift-recorder\n"},
        {"class name of type REG_MULTI_SZ",
         ".html = REG_MULTI_SZ netsift.html\nnetsift.html\\shell\\open\\command = REG_SZ netsift-recorder\n"},
        {"class name of type REG_DWORD", ".html = REG_DWORD 7\n"},
        {"no open command key", ".html = REG_SZ netsift.html\nnetsift.html\\shell\\open = REG_SZ netsift-recorder\n"},
        {"open command without a default value", ".html = REG_SZ netsift.html\nnetsift.html\\shell\\open\\command\n"},
        {"open command of type REG_DWORD", withCommand("REG_DWORD", "0x10")},
        {"class name leaving no room for the command key",
         ".html = REG_SZ " + longClass + "\n" + longClass + "\\shell\\open\\command = REG_SZ netsift-recorder\n"},
        {"class name longer than the buffer",
         ".html = REG_SZ " + hugeClass + "\n" + hugeClass + "\\shell\\open\\command = REG_SZ netsift-recorder\n"},
        {"open command longer than the buffer", withCommand("REG_SZ", "netsift-recorder " + std::string(3000, 'x'))},
        {"expansion longer than the buffer", withCommand("REG_EXPAND_SZ", "netsift-recorder %NETSIFT_TEST_BIG%")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchSandbox sandbox;
        // 1100 characters push the expansion past the buffer on their own.
        setenv("NETSIFT_TEST_BIG", std::string(1100, 'b').c_str(), 1);
        sandbox.writeRegistry(c.registry);
        sandbox.addProgram("netsift-recorder");

        Launch result = launch(NETSIFT_PAGE_PRODUCT);
        EXPECT_EQ(result.result, 0);
        EXPECT_EQ(result.output, "");
        EXPECT_FALSE(sandbox.recorded());
    }
    unsetenv("NETSIFT_TEST_BIG");
}

TEST(OpenWebPage, RefusesWhenTheRegistryFileIsMissing) {
    LaunchSandbox sandbox;  // its registry file is never written
    // A registry file that is named but absent is refused; the built-in association serves only
    // when NETSIFT_REGISTRY is unset.
    Launch result = launch(NETSIFT_PAGE_PRODUCT);
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(result.output, "");
}

// The command line must fit the 1024-character buffer with its terminator: a command that
// leaves exactly room for the blank and the page starts, one character more is refused.
TEST(OpenWebPage, ComposedCommandFillsTheBufferExactly) {
    // 1023 characters plus the terminator fill 1024; one goes to the blank before the page, the
    // rest of the subtraction to the page itself. The word is the length less the 17 characters of
    // netsift-recorder and its blank.
    const std::size_t room = 1023 - 1 - std::strlen(kProductPage);
    const std::string head = "netsift-recorder ";
    for (std::size_t length : {room, room + 1}) {
        SCOPED_TRACE(length);
        LaunchSandbox sandbox;
        const std::string word(length - head.size(), 'x');
        sandbox.writeRegistry(withCommand("REG_SZ", head + word));
        sandbox.addProgram("netsift-recorder");

        Launch result = launch(NETSIFT_PAGE_PRODUCT);
        if (length == room) {
            EXPECT_NE(result.result, 0);
            EXPECT_EQ(sandbox.received(), (std::vector<std::string>{"netsift-recorder", word, kProductPage}));
        } else {
            EXPECT_EQ(result.result, 0);
            EXPECT_FALSE(sandbox.recorded());
        }
        EXPECT_EQ(result.output, "");
    }
}

TEST(OpenWebPage, FailedStartWritesTheErrorLine) {
    const struct {
        const char* program;
        const char* output;
    } cases[] = {
        {"netsift-no-such-browser", "\nCreate process error 2"},
        {"netsift-not-a-program", "\nCreate process error 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        LaunchSandbox sandbox;
        // The non-program file is added in every case, so the command alone decides which error
        // appears.
        sandbox.addNonProgram("netsift-not-a-program");
        sandbox.writeRegistry(withCommand("REG_SZ", c.program));

        Launch result = launch(NETSIFT_PAGE_PRODUCT);
        EXPECT_EQ(result.result, 0);
        EXPECT_EQ(result.output, c.output);
    }
}

TEST(SetURL, ChoosesThePage) {
    const struct {
        int page;
        const char* address;
    } cases[] = {
        {1, kProductPage}, {2, kMailingListPage}, {0, kHomePage}, {3, kHomePage}, {-1, kHomePage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        LaunchSandbox sandbox;
        sandbox.writeRegistry(withCommand("REG_SZ", "netsift-recorder"));
        sandbox.addProgram("netsift-recorder");

        EXPECT_NE(launch(c.page).result, 0);
        EXPECT_EQ(sandbox.received(), (std::vector<std::string>{"netsift-recorder", c.address}));
    }
}

// Without NETSIFT_REGISTRY the built-in association opens pages with xdg-open.
TEST(SetURL, BuiltInAssociationUsesTheDesktopOpener) {
    LaunchSandbox sandbox;
    // The variable comes back when the sandbox goes. The built-in command has no arguments, so
    // xdg-open receives the page alone.
    unsetenv("NETSIFT_REGISTRY");
    sandbox.addProgram("xdg-open");

    EXPECT_NE(launch(NETSIFT_PAGE_PRODUCT).result, 0);
    EXPECT_EQ(sandbox.received(), (std::vector<std::string>{"xdg-open", kProductPage}));
}

}  // namespace
}  // namespace netsift
