// Runs a program as a child process and collects its exit code and outputs.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace siftcap::testing {

// A child while it runs: whileRunning may look at what it has written so far and signal it.
struct RunningChild {
    pid_t pid = -1;
    std::string outPath;      // its standard output, unless stdoutFd was given
    std::string out() const;  // what it has written there so far
};

struct ProgramRun {
    std::vector<std::string> args;  // args[0] is the program's path
    std::string cwd;                // empty: the test's own
    std::string stdinPath;          // empty: /dev/null (unless stdinFd is given)
    int stdinFd = -1;               // given: the child's standard input
    int stdoutFd = -1;              // given: the child's standard output (out stays empty)
    int stderrFd = -1;              // given: the child's standard error (err stays empty)
    // Called about every 20 ms until the child ends; tests wait for what the child does
    // here, never for a time.
    std::function<void(const RunningChild&)> whileRunning;
    // Only a safety net against a child that hangs: far beyond any run, even under
    // valgrind on a loaded machine. A child still running then is killed.
    int timeoutSeconds = 300;
};

struct RunResult {
    int exitCode = -1;  // 128 + signal when the child was killed
    std::string out;
    std::string err;
    long maxResidentKiB = 0;  // the child's peak resident memory, when it ended by itself
};

RunResult runProgram(const ProgramRun& run);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// Splits text into lines at '\n'; a final line feed does not start another line.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace siftcap::testing
