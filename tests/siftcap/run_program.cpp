/*
 * Test helpers for files and child programs. runProgram forks, redirects the three standard
 * streams and runs args[0] by path with execv. It then polls every 20 ms until exit or timeout,
 * calling whileRunning between polls. Exit code, peak resident size and captured output come back
 * in a RunResult, and RunningChild lets the callback read output written so far.
 */
#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace siftcap::testing {

// A missing file yields an empty string rather than an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream state is checked after the write, so both a failed open and a failed write throw.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Splits on '\n' only and keeps '\r'. A final newline adds no empty line, while "a\n\nb" gives
// "a", "", "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Rereads the whole stdout file on every call.
std::string RunningChild::out() const { return readFile(outPath); }

RunResult runProgram(const ProgramRun& run) {
    // mkstemp fills in the XXXXXX in place, so these arrays hold the real paths for reading and
    // unlinking later.
    char outTemplate[] = "/tmp/siftcap-test-out-XXXXXX";
    char errTemplate[] = "/tmp/siftcap-test-err-XXXXXX";
    const int outFd = mkstemp(outTemplate);
    const int errFd = mkstemp(errTemplate);
    if (outFd < 0 || errFd < 0) throw std::runtime_error("cannot make temporary files");

    const pid_t child = fork();
    if (child == 0) {
        // Setup failure exits 126 and exec failure 127, which the parent cannot tell apart from a
        // program returning those codes.
        if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) _exit(126);
        // stdinFd wins over stdinPath, and with neither the child reads /dev/null instead of the
        // test's own input.
        int in = run.stdinFd >= 0 ? run.stdinFd
                                  : open(run.stdinPath.empty() ? "/dev/null" : run.stdinPath.c_str(), O_RDONLY);
        if (in < 0) _exit(126);
        dup2(in, 0);
        // A caller's descriptor replaces the temporary file, which then stays empty in the result.
        dup2(run.stdoutFd >= 0 ? run.stdoutFd : outFd, 1);
        dup2(run.stderrFd >= 0 ? run.stderrFd : errFd, 2);
        std::vector<char*> argv;
        // args[0] is both the program path and its argv[0], so args must hold at least that.
        for (const auto& arg : run.args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent's copies are closed. The child kept its own through dup2.
    close(outFd);
    close(errFd);
    if (child < 0) throw std::runtime_error("cannot fork");

    RunResult result;
    const RunningChild running{child, outTemplate};
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
    for (;;) {
        rusage usage{};
        // WNOHANG keeps this a poll. ru_maxrss reports the child's peak resident size, in
        // kilobytes on Linux.
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) {
            result.maxResidentKiB = usage.ru_maxrss;
            break;
        }
        // A killed child is reaped so it does not linger, and maxResidentKiB keeps its default.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        // Runs once per 20 ms poll while the child is alive, never after it exits.
        if (run.whileRunning) run.whileRunning(running);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A signal death reports 128 plus the signal number, so SIGKILL after a timeout gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outTemplate);
    result.err = readFile(errTemplate);
    unlink(outTemplate);
    unlink(errTemplate);
    return result;
}

}  // namespace siftcap::testing
