/*
 * Finds the folder that holds both PROTOCOL.PTC and SYSTEM.BIN. A folder the user names is
 * returned without any check. Otherwise candidate folders are built in order: the configured
 * install folder, the same folder reached from the executable, then the executable's own folder.
 * Duplicates are dropped after normalizing, and the first candidate holding both files as regular
 * files wins. When none does, the error names every folder tried.
 */
#include "siftcap/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#ifndef SIFTCAP_INSTALL_DATADIR
#error "SIFTCAP_INSTALL_DATADIR must name the installed data folder"
#endif

namespace siftcap {

namespace {

constexpr const char* kDataFiles[] = {"PROTOCOL.PTC", "SYSTEM.BIN"};

std::string executableFolder() {
    std::vector<char> path(4096);
    // readlink writes no terminator, so the string is built from the returned length. A failure
    // gives an empty folder, which leaves out both candidates that are found from the executable.
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return {};
    std::string text(path.data(), static_cast<size_t>(length));
    auto slash = text.rfind('/');
    // For "/usr/bin/siftcap", the slash at 8 gives "/usr/bin". For "/siftcap", the slash at 0
    // keeps "/" rather than an empty string.
    return slash == std::string::npos ? std::string{} : text.substr(0, slash == 0 ? 1 : slash);
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool holdsDataFiles(const std::string& folder) {
    for (const char* name : kDataFiles)
        if (!isRegularFile(folder + "/" + name)) return false;
    return true;
}

void addUnique(std::vector<std::string>& list, std::string entry) {
    if (entry.empty()) return;
    // Normalizing makes "/opt/x/bin/../share/sc" equal "/opt/x/share/sc", so a relative path that
    // leads to the installed folder is tried once. Dropping a trailing slash keeps "a/b/" and
    // "a/b" equal, while size > 1 spares the root "/".
    entry = std::filesystem::path(entry).lexically_normal().string();
    if (entry.size() > 1 && entry.back() == '/') entry.pop_back();
    for (const auto& present : list)
        if (present == entry) return;
    list.push_back(std::move(entry));
}

// The installed data folder as configured, the same folder found relative to the program
// (an install moved to another prefix), then the program's own folder (the build tree).
std::vector<std::string> dataFolderCandidates(const std::string& explicitDataDir, const std::string& exeDir) {
    std::vector<std::string> folders;
    if (!explicitDataDir.empty()) {
        folders.push_back(explicitDataDir);
        return folders;
    }
    addUnique(folders, SIFTCAP_INSTALL_DATADIR);
    if (!exeDir.empty()) {
        addUnique(folders, exeDir + "/" SIFTCAP_BIN_TO_DATADIR);
        addUnique(folders, exeDir);
    }
    return folders;
}

std::string joined(const std::vector<std::string>& list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        // Three entries give "a, b and c"; two give "a and b".
        if (i) text += i + 1 == list.size() ? " and " : ", ";
        text += list[i];
    }
    return text;
}

}  // namespace

std::string findDataFolder(const std::string& explicitDataDir, std::string& error) {
    // A folder the user names is taken as it is: opening it says which file is missing.
    if (!explicitDataDir.empty()) return explicitDataDir;
    const auto folders = dataFolderCandidates(explicitDataDir, executableFolder());
    for (const auto& folder : folders)
        if (holdsDataFiles(folder)) return folder;
    error = "data files PROTOCOL.PTC and SYSTEM.BIN not found in " + joined(folders) +
            (explicitDataDir.empty() ? " (name their folder with --data-dir)" : "");
    return {};
}

}  // namespace siftcap
