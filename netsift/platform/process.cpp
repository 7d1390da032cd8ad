/*
 * Emulates the Win32 process calls on other systems. CreateProcessA splits the command line with
 * splitCommandLine and builds a null-terminated argv that points into those words. It passes that
 * argv to startDetached, which forks an intermediate child; the child runs posix_spawnp and
 * reports the result back through a pipe. A failure in any of these calls is stored in a
 * thread-local code that GetLastError returns. ExpandEnvironmentStringsA counts the full expanded
 * length while writing only what fits.
 */
#include "platform/process.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.h"

extern char** environ;

namespace {
// Each thread sees only its own failures, and successful calls leave the value as it was.
thread_local DWORD lastError = ERROR_SUCCESS;

DWORD windowsError(int error) {
    switch (error) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM: return ERROR_ACCESS_DENIED;
        case ENOMEM:
        case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
        case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        default: return ERROR_GEN_FAILURE;
    }
}

// This is sent whole through the pipe as raw bytes, which works because the writer and the reader
// are the same program on either side of fork.
struct StartReport {
    int error;
    pid_t pid;
};

// Starts the program from an intermediate child that ends at once, so the program is
// handed to init (or the nearest subreaper) and reaped there: the caller waits only for
// the intermediate child, never for the program, and installs no SIGCHLD handler. The
// intermediate child only calls posix_spawnp, write and _exit, all prepared beforehand,
// which keeps it safe after fork in a threaded host.
StartReport startDetached(const char* program, char* const argv[], bool inheritHandles) {
    StartReport report{0, 0};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    // If attribute setup fails, the file actions are destroyed first, so neither early return
    // leaves anything allocated.
    if (int error = posix_spawn_file_actions_init(&actions); error != 0) return {error, 0};
    if (int error = posix_spawnattr_init(&attributes); error != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return {error, 0};
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Only descriptors from 3 up are closed in the program, so it keeps standard input, output and
    // error.
    if (!inheritHandles) posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#else
    (void)inheritHandles;
#endif
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    // An empty mask and default actions for every signal stop the caller's blocked or ignored
    // signals from carrying over into the program.
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    int channel[2];
    // O_CLOEXEC keeps both pipe ends out of the spawned program, so the read end sees end of file
    // once the intermediate child exits, even if that child died before writing.
    if (pipe2(channel, O_CLOEXEC) != 0) {
        report.error = errno;
    } else if (pid_t intermediate = fork(); intermediate < 0) {
        report.error = errno;
        close(channel[0]);
        close(channel[1]);
    } else if (intermediate == 0) {
        close(channel[0]);
        StartReport child{0, 0};
        // posix_spawnp returns its error number instead of setting errno, so it goes straight into
        // the report.
        child.error = posix_spawnp(&child.pid, program, &actions, &attributes, argv, environ);
        ssize_t written = write(channel[1], &child, sizeof child);
        // The parent never reads this exit status; what counts is whether a whole report arrived.
        _exit(written == static_cast<ssize_t>(sizeof child) ? 0 : 1);
    } else {
        close(channel[1]);
        ssize_t got;
        do got = read(channel[0], &report, sizeof report);
        while (got < 0 && errno == EINTR);
        // A short or empty read, such as when the intermediate child fails before writing, becomes
        // ECHILD, which windowsError maps to ERROR_GEN_FAILURE (31).
        if (got != static_cast<ssize_t>(sizeof report)) report = {ECHILD, 0};
        close(channel[0]);
        // Reaping the intermediate child here stops it from lingering as a zombie; the program was
        // that child's child, not the caller's.
        while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return report;
}

BOOL fail(DWORD error) {
    lastError = error;
    return FALSE;
}
}  // namespace

DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size) {
    if (source == nullptr) {
        lastError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    // needed keeps counting past size, so the return value gives the full length even when the
    // buffer is too small.
    std::size_t needed = 0;
    auto put = [&](std::string_view piece) {
        for (char c : piece) {
            if (destination != nullptr && needed < size) destination[needed] = c;
            ++needed;
        }
    };
    try {
        const std::string_view text(source);
        std::size_t i = 0;
        while (i < text.size()) {
            if (text[i] == '%') {
                std::size_t close = text.find('%', i + 1);
                // An empty name, as in "%%", is not a variable: the first '%' is copied, and
                // scanning resumes at the second one.
                if (close != std::string_view::npos && close > i + 1) {
                    const std::string name(text.substr(i + 1, close - i - 1));
                    // For an unset name only the '%' is copied, so its closing '%' can still open
                    // the next name: with A unset and B set to x, "%A%B%" gives "%Ax".
                    if (const char* value = std::getenv(name.c_str())) {
                        put(value);
                        i = close + 1;
                        continue;
                    }
                }
            }
            put(text.substr(i, 1));
            ++i;
        }
    } catch (const std::bad_alloc&) {
        lastError = ERROR_NOT_ENOUGH_MEMORY;
        return 0;
    }
    // When the result does not fit, the terminator takes the last slot: "ab" with size 2 writes
    // "a" and returns 3.
    if (destination != nullptr && size > 0) destination[needed < size ? needed : size - 1] = '\0';
    return static_cast<DWORD>(needed + 1);
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES /*processAttributes*/,
                    LPSECURITY_ATTRIBUTES /*threadAttributes*/, BOOL inheritHandles, DWORD /*creationFlags*/,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
    if (startupInfo == nullptr || processInformation == nullptr || environment != nullptr ||
        currentDirectory != nullptr || (applicationName == nullptr && commandLine == nullptr))
        return fail(ERROR_INVALID_PARAMETER);
    try {
        // A null command line splits as empty text, which leaves applicationName as the only word.
        std::vector<std::string> words = netsift::platform::splitCommandLine(commandLine ? commandLine : "");
        if (applicationName != nullptr && words.empty()) words.emplace_back(applicationName);
        // A command line that starts with "" gives an empty program name, which is reported as a
        // missing file.
        if (words.empty() || words.front().empty()) return fail(ERROR_FILE_NOT_FOUND);
        // An explicit applicationName is the file that gets started, while argv[0] stays the first
        // word of the command line.
        const char* program = applicationName != nullptr ? applicationName : words.front().c_str();

        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        // The pointers refer into words, which lives until this function returns; by then
        // startDetached has waited for the intermediate child that used them.
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);

        StartReport report = startDetached(program, argv.data(), inheritHandles != FALSE);
        // The pid comes from the intermediate child's report; no handles are created, so hProcess
        // and hThread are null.
        if (report.error != 0) return fail(windowsError(report.error));
        *processInformation = PROCESS_INFORMATION{nullptr, nullptr, static_cast<DWORD>(report.pid), 0};
        return TRUE;
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DWORD GetLastError() { return lastError; }

// Always succeeds, because the PROCESS_INFORMATION from CreateProcessA carries no real handles.
BOOL CloseHandle(HANDLE /*handle*/) { return TRUE; }
#endif
