#include "source_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace netsift::data {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string limitText() { return std::to_string(kMaxSourceBytes) + " bytes a source may hold"; }

// Reads at most limit bytes; on a read error false, with its errno in problem.
bool readUpTo(int descriptor, std::string& text, std::size_t limit, int& problem) {
    char chunk[65536];
    while (text.size() < limit) {
        const ssize_t got = ::read(descriptor, chunk, std::min(sizeof chunk, limit - text.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            problem = errno;
            return false;
        }
        if (got == 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

bool readSourceFile(const std::filesystem::path& path, SourceFile& source, Diagnostics& errors) {
    source.path = path.string();
    auto refuse = [&](std::string message) {
        errors.push_back({source.path, 0, std::move(message)});
        return false;
    };
    // Looked at before it is opened: opening a FIFO would wait for a writer, and a device
    // such as /dev/zero never ends.
    struct stat info {};
    if (::stat(source.path.c_str(), &info) != 0) return refuse(std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return refuse(std::string("is ") + kindOf(info.st_mode) + ", not a regular file");
    if (static_cast<std::size_t>(info.st_size) > kMaxSourceBytes) return refuse("holds " + std::to_string(info.st_size) + " bytes, above the " + limitText());

    // O_NONBLOCK: should the name have become a FIFO since, the open does not wait either.
    const int descriptor = ::open(source.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return refuse(std::string("cannot be opened: ") + std::strerror(errno));
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    int problem = 0;
    const bool regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    // One byte past the limit tells a file that grew beyond it since the stat.
    const bool read = regular && readUpTo(descriptor, text, kMaxSourceBytes + 1, problem);
    ::close(descriptor);
    if (!regular) return refuse("is no longer a regular file");
    if (!read) return refuse(std::string("cannot be read: ") + std::strerror(problem));
    if (text.size() > kMaxSourceBytes) return refuse("has grown past the " + limitText());
    source.text = std::move(text);
    return true;
}

}  // namespace netsift::data
