// A private corner for one launcher test: a folder put first in PATH where the recording
// program appears under whatever names a command gives it, a registry file for the
// stand-in registry, and the file the recording program writes. The environment is put
// back when the sandbox goes.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace netsift::testing {

class LaunchSandbox {
public:
    LaunchSandbox() {
        std::string pattern = (std::filesystem::temp_directory_path() / "netsift-launch-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        std::filesystem::create_directory(root_ / "bin");
        remember("PATH");
        remember("NETSIFT_REGISTRY");
        remember("NETSIFT_RECORD_FILE");
        const char* path = std::getenv("PATH");
        setenv("PATH", ((root_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
        setenv("NETSIFT_REGISTRY", registryPath().c_str(), 1);
        setenv("NETSIFT_RECORD_FILE", recordPath().c_str(), 1);
    }
    ~LaunchSandbox() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    LaunchSandbox(const LaunchSandbox&) = delete;
    LaunchSandbox& operator=(const LaunchSandbox&) = delete;

    std::string registryPath() const { return (root_ / "registry.txt").string(); }
    std::string recordPath() const { return (root_ / "record.txt").string(); }

    void writeRegistry(std::string_view text) const { std::ofstream(registryPath(), std::ios::binary) << text; }

    // Makes the recording program answer to name when looked for in PATH.
    void addProgram(const std::string& name) const {
        std::filesystem::create_symlink(NETSIFT_RECORDER, root_ / "bin" / name);
    }
    // A file in PATH that is no program.
    void addNonProgram(const std::string& name) const { std::ofstream(root_ / "bin" / name) << "not a program\n"; }

    // The words the recording program received, once it has run; nothing if it never did.
    // The wait is for the file to appear; the limit is only a safety net against a
    // program that never runs, far beyond any start, even on a loaded machine.
    std::optional<std::vector<std::string>> received() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (!std::filesystem::exists(recordPath())) {
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::vector<std::string> words;
        std::ifstream file(recordPath());
        for (std::string line; std::getline(file, line);) words.push_back(line);
        return words;
    }
    bool recorded() const { return std::filesystem::exists(recordPath()); }

private:
    void remember(const char* name) {
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace netsift::testing
