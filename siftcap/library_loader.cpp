/*
 * Looks for a folder holding both data files among a list of candidates, and for a library file
 * among another list. It then enters the data folder only for the length of the dlopen call, and
 * gets back by a descriptor kept open on the starting folder. Candidates are normalized and
 * deduplicated, so an error names each folder once. The result carries decodePacket only when
 * every step succeeds; on any failure, error holds the reason.
 */
#include "siftcap/library_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
    // readlink writes no terminating NUL, so its length is used as is; one byte is held back so a
    // path that fills the buffer reads as failure-free but possibly cut.
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return {};
    std::string text(path.data(), static_cast<size_t>(length));
    auto slash = text.rfind('/');
    // "/usr/bin/siftcap" gives "/usr/bin", while "/siftcap" (slash at 0) gives "/" rather than an
    // empty string, which would mean unknown.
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
    // "/opt/bin/../share/siftcap/" becomes "/opt/share/siftcap/" here, and then
    // "/opt/share/siftcap" below, so it matches the configured folder and is not listed twice.
    entry = std::filesystem::path(entry).lexically_normal().string();
    // The size check keeps the root folder "/" intact.
    if (entry.size() > 1 && entry.back() == '/') entry.pop_back();
    for (const auto& present : list)
        if (present == entry) return;
    list.push_back(std::move(entry));
}

// The installed data folder as configured, the same folder found relative to the program
// (an install moved to another prefix), then the program's own folder (the build tree).
std::vector<std::string> dataFolderCandidates(const std::string& explicitDataDir, const std::string& exeDir) {
    std::vector<std::string> folders;
    // A folder named by the user is the only candidate and is taken exactly as written, without
    // normalizing.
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

std::vector<std::string> libraryCandidates(const std::string& exeDir) {
    std::vector<std::string> paths;
    if (!exeDir.empty()) {
        addUnique(paths, exeDir + "/" SIFTCAP_LIBRARY_NAME);
        addUnique(paths, exeDir + "/" SIFTCAP_BIN_TO_LIBDIR "/" SIFTCAP_LIBRARY_NAME);
    }
    addUnique(paths, SIFTCAP_INSTALL_LIBDIR "/" SIFTCAP_LIBRARY_NAME);
    return paths;
}

std::string joined(const std::vector<std::string>& list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        // Three entries join as "a, b and c"; two as "a and b"; one stands alone.
        if (i) text += i + 1 == list.size() ? " and " : ", ";
        text += list[i];
    }
    return text;
}

}  // namespace

LoadedLibrary loadLibrary(const std::string& explicitDataDir, std::string& error) {
    LoadedLibrary library;
    const std::string exeDir = executableFolder();

    const auto folders = dataFolderCandidates(explicitDataDir, exeDir);
    for (const auto& folder : folders) {
        if (holdsDataFiles(folder)) {
            library.dataDir = folder;
            break;
        }
    }
    if (library.dataDir.empty()) {
        error = "data files PROTOCOL.PTC and SYSTEM.BIN not found in " + joined(folders) +
                (explicitDataDir.empty() ? " (name their folder with --data-dir)" : "");
        return library;
    }

    // Found by path, not by the loader's search, so a program moved together with its
    // library and data still finds them; the system search is the last resort.
    std::string libraryPath = SIFTCAP_LIBRARY_NAME;
    for (const auto& candidate : libraryCandidates(exeDir)) {
        if (isRegularFile(candidate)) {
            libraryPath = candidate;
            break;
        }
    }

    // The descriptor, not a saved path, brings the process back to the starting folder after the
    // load.
    const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0) {
        error = std::string("cannot keep hold of the current folder: ") + std::strerror(errno);
        return library;
    }
    if (chdir(library.dataDir.c_str()) != 0) {
        error = library.dataDir + ": cannot enter the data folder: " + std::strerror(errno);
        close(home);
        return library;
    }
    void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlerror is read at once, so the message describes this dlopen.
    const char* loadError = handle ? nullptr : dlerror();
    const bool returned = fchdir(home) == 0;
    // errno is saved before close, which could overwrite it.
    const int returnErrno = errno;
    close(home);

    // A load failure is reported ahead of a failure to return, since without the library nothing
    // else matters.
    if (!handle) {
        error = std::string("cannot load the library: ") + (loadError ? loadError : libraryPath.c_str());
        return library;
    }
    if (!returned) {
        error = std::string("cannot return to the current folder: ") + std::strerror(returnErrno);
        return library;
    }
    auto symbol = reinterpret_cast<DecodePacketFn>(dlsym(handle, "decodePacket"));
    if (!symbol) {
        error = libraryPath + ": has no decodePacket";
        return library;
    }
    library.decodePacket = symbol;
    library.libraryPath = libraryPath;
    return library;
}

}  // namespace siftcap
