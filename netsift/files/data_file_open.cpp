// Opening the data files: stat the opened descriptor, never the name, so that what is
// checked is what is read.
#include "files/data_file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>

namespace netsift {

namespace {
#if defined(_WIN32)
constexpr int kOpenFlags = O_RDONLY | O_BINARY;
int closeDescriptor(int descriptor) { return _close(descriptor); }
#else
// Non-blocking, so that opening a FIFO with no writer returns at once; the descriptor is
// refused right after unless it is a regular file, where the flag changes nothing.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
int closeDescriptor(int descriptor) { return ::close(descriptor); }
#endif
}  // namespace

std::FILE* openDataFile(const char* path, LoadOutcome& failure) {
    const int descriptor = ::open(path, kOpenFlags);
    if (descriptor < 0) {
        failure = {LoadStatus::missing, "it cannot be opened", errno};
        return nullptr;
    }
    struct stat about {};
    if (::fstat(descriptor, &about) != 0) {
        failure = {LoadStatus::missing, "it cannot be opened", errno};
    } else if ((about.st_mode & S_IFMT) == S_IFDIR) {
        failure = {LoadStatus::missing, "it is a folder, not a file"};
    } else if ((about.st_mode & S_IFMT) != S_IFREG) {
        failure = {LoadStatus::missing, "it is not a regular file (a FIFO, device or socket)"};
    } else if (static_cast<unsigned long long>(about.st_size) > kMaxDataFileBytes) {
        static_assert(kMaxDataFileBytes == 4194304, "the text below names the limit");
        failure = {LoadStatus::corrupt, "it is larger than the 4194304 bytes a data file may have"};
    } else if (std::FILE* file = ::fdopen(descriptor, "rb")) {
        return file;
    } else {
        failure = {LoadStatus::missing, "it cannot be opened", errno};
    }
    closeDescriptor(descriptor);
    return nullptr;
}

}  // namespace netsift
