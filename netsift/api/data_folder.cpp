// The library's own folder and the installed data folder, for sessions opened without a
// folder.
#include "api/data_folder.h"

#include <sys/stat.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace netsift {

namespace {
// True only for a regular file; a folder or device of the same name does not count.
bool isFile(const std::string& path) {
    struct stat about {};
    return ::stat(path.c_str(), &about) == 0 && (about.st_mode & S_IFMT) == S_IFREG;
}

std::string libraryFolder() {
    std::string path;
#if defined(_WIN32)
    HMODULE self = nullptr;
    // Finds the module that holds this code by an address inside it, so it names the library
    // rather than the host executable; the refcount is left unchanged, so nothing has to be
    // released.
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&defaultDataFolder), &self)) {
        char name[MAX_PATH];
        const DWORD length = GetModuleFileNameA(self, name, sizeof name);
        // A length equal to the buffer size means the name was cut, so the path stays empty.
        if (length > 0 && length < sizeof name) path.assign(name, length);
    }
    const auto cut = path.find_last_of("\\/");
#else
    Dl_info about{};
    if (dladdr(reinterpret_cast<void*>(&defaultDataFolder), &about) && about.dli_fname) path = about.dli_fname;
    const auto cut = path.find_last_of('/');
#endif
    // With no separator or no path found, the result is empty, which joinPath treats as the
    // current directory.
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}
}  // namespace

std::string joinPath(const std::string& folder, const char* name) {
    // An empty folder gives the bare name, which then resolves against the current directory.
    if (folder.empty()) return name;
#if defined(_WIN32)
    const bool separated = folder.back() == '/' || folder.back() == '\\';
    return folder + (separated ? "" : "\\") + name;
#else
    return folder + (folder.back() == '/' ? "" : "/") + name;
#endif
}

std::string defaultDataFolder() {
    const std::string installed = NETSIFT_INSTALLED_DATA_DIR;
    // Both files must be present; a folder holding only one falls back to the library's folder.
    if (isFile(joinPath(installed, "PROTOCOL.PTC")) && isFile(joinPath(installed, "SYSTEM.BIN"))) return installed;
    return libraryFolder();
}

}  // namespace netsift
