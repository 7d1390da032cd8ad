// Runs a program as a child process and collects its exit code and outputs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace siftcap::testing {

struct ProgramRun {
    std::vector<std::string> args;  // args[0] is the program's path
    std::string cwd;                // empty: the test's own
    std::string stdinPath;          // empty: /dev/null (unless stdinFd is given)
    int stdinFd = -1;               // given: the child's standard input
    int stderrFd = -1;              // given: the child's standard error (err stays empty)
    std::function<void()> whileRunning;  // called about every 20 ms until the child ends
    int timeoutSeconds = 60;
};

struct RunResult {
    int exitCode = -1;  // 128 + signal when the child was killed
    std::string out;
    std::string err;
};

RunResult runProgram(const ProgramRun& run);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// Splits text into lines at '\n'; a final line feed does not start another line.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace siftcap::testing
