// Sessions: data files read from a folder the host names, shared read-only between the
// sessions opened on the same unchanged files, and a decoder of their own.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "api/data_folder.h"
#include "files/file_layout.h"
#include "files/graph_format.h"
#include "netsift/netsift.h"
#include "dissect/frame_dissector.h"
#include "output/decode_state.h"
#include "platform/process_lock.h"

namespace {

using namespace netsift;

// One folder's files as loaded. Immutable once made, so any number of sessions on any
// number of threads read it at once.
struct LoadedFolder {
    std::unique_ptr<uint8_t[]> descriptionStore{new uint8_t[kDescriptionBufferSize]};
    std::unique_ptr<uint8_t[]> nameStore{new uint8_t[kNameBufferSize]};
    std::unique_ptr<uint8_t[]> graphStore{new uint8_t[graph::kStoreBytes]};
    std::unique_ptr<uint8_t[]> nameExtensionStore{new uint8_t[names::kStoreBytes]};
    DataFiles data;
};

// The files a folder's sessions share, by the files' identity: the same path whose two
// files have not changed since (device, inode, size and modification time).
platform::ProcessLock foldersLock;
std::map<std::string, std::weak_ptr<const LoadedFolder>> openFolders;

// Within the second, where the platform records it: a file rewritten twice in one
// second with the same size is still told apart.
long modifiedNanoseconds(const struct stat& about) {
#if defined(__linux__)
    return about.st_mtim.tv_nsec;
#else
    (void)about;
    return 0;
#endif
}

std::string identityOf(const std::string& protocolPath, const std::string& namePath) {
    std::string identity;
    for (const std::string* path : {&protocolPath, &namePath}) {
        struct stat about {};
        if (::stat(path->c_str(), &about) != 0) return {};
        identity += *path + '\n' + std::to_string(about.st_dev) + ':' + std::to_string(about.st_ino) + ':' +
                    std::to_string(about.st_size) + ':' + std::to_string(about.st_mtime) + ':' +
                    std::to_string(modifiedNanoseconds(about)) + '\n';
    }
    return identity;
}

void writeError(char* errbuf, const std::string& path, const char* reason) {
    if (errbuf) std::snprintf(errbuf, NETSIFT_ERRBUF_SIZE, "%s: %s", path.c_str(), reason);
}

// Loads both files, or says in errbuf which one is wrong and how.
std::shared_ptr<const LoadedFolder> loadFolder(const std::string& protocolPath, const std::string& namePath,
                                               char* errbuf) {
    auto folder = std::make_shared<LoadedFolder>();
    folder->data.descriptionBuffer = folder->descriptionStore.get();
    folder->data.nameBuffer = folder->nameStore.get();
    folder->data.graphBuffer = folder->graphStore.get();
    folder->data.nameExtensionBuffer = folder->nameExtensionStore.get();
    struct Step {
        const std::string& path;
        LoadOutcome (*load)(DataFiles&, const char*);
    } const steps[] = {{protocolPath, loadProtocolFile}, {namePath, loadNameFile}};
    for (const Step& step : steps) {
        const LoadOutcome outcome = step.load(folder->data, step.path.c_str());
        if (outcome.status == LoadStatus::loaded) continue;
        if (outcome.systemError != 0) {
            const std::string reason = std::string("cannot be opened (") + std::strerror(outcome.systemError) + ")";
            writeError(errbuf, step.path, reason.c_str());
        } else {
            writeError(errbuf, step.path, outcome.reason);
        }
        return nullptr;
    }
    // The fixed loader takes whatever trees a file holds; a session promises the names
    // are right, so a broken tree (a damaged file) refuses it.
    if (const std::string fault = brokenNameTree(folder->data); !fault.empty()) {
        writeError(errbuf, namePath, fault.c_str());
        return nullptr;
    }
    return folder;
}

std::shared_ptr<const LoadedFolder> openFolder(const std::string& folderPath, char* errbuf) {
    const std::string protocolPath = joinPath(folderPath, "PROTOCOL.PTC");
    const std::string namePath = joinPath(folderPath, "SYSTEM.BIN");
    const std::string identity = identityOf(protocolPath, namePath);
    platform::Hold hold(foldersLock);
    if (!identity.empty()) {
        auto known = openFolders.find(identity);
        if (known != openFolders.end()) {
            if (auto shared = known->second.lock()) return shared;
        }
    }
    auto folder = loadFolder(protocolPath, namePath, errbuf);
    if (folder && !identity.empty()) {
        // Forget the folders no session holds any more before remembering this one.
        for (auto it = openFolders.begin(); it != openFolders.end();)
            it = it->second.expired() ? openFolders.erase(it) : std::next(it);
        openFolders[identity] = folder;
    }
    return folder;
}

}  // namespace

struct netsift_session {
    explicit netsift_session(std::shared_ptr<const LoadedFolder> loaded)
        : folder(std::move(loaded)), decoder(&folder->data, fieldStore.get()) {}

    std::shared_ptr<const LoadedFolder> folder;
    std::unique_ptr<uint8_t[]> fieldStore{new uint8_t[kFieldListBufferSize]};
    Decoder decoder;
};

extern "C" NETSIFT_API netsift_session* netsift_open(const char* data_dir, char* errbuf) {
    if (errbuf) errbuf[0] = '\0';
    try {
        const std::string folderPath = data_dir ? std::string(data_dir) : defaultDataFolder();
        auto folder = openFolder(folderPath, errbuf);
        if (!folder) return nullptr;
        return new netsift_session(std::move(folder));
    } catch (const std::bad_alloc&) {
        writeError(errbuf, data_dir ? data_dir : "netsift", "not enough memory to open a session");
    } catch (...) {
        writeError(errbuf, data_dir ? data_dir : "netsift", "the session could not be opened");
    }
    return nullptr;
}

extern "C" NETSIFT_API int netsift_decode(netsift_session* session, DecodeRequest* request) {
    if (!session || !request) return NETSIFT_REFUSED;
    return serveRequest(session->decoder, *request, kLinkTypeEthernet, ModeSet::session);
}

extern "C" NETSIFT_API int netsift_decode_link(netsift_session* session, DecodeRequest* request, int link_type) {
    if (!session || !request) return NETSIFT_REFUSED;
    if (describesLinkType(session->folder->data, link_type))
        return serveRequest(session->decoder, *request, link_type, ModeSet::session);
    request->reservedA = 1;
    request->reservedB = 0;
    request->lineCount = 0;
    return NETSIFT_REFUSED;
}

extern "C" NETSIFT_API void netsift_close(netsift_session* session) { delete session; }

extern "C" NETSIFT_API const char* netsift_version(void) { return NETSIFT_VERSION_TEXT; }
