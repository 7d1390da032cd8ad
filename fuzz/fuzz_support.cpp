/*
 * Backs the fuzz targets: finding and copying the shipped data files, reloading the library's
 * globals from a folder, a per-process scratch folder, and checked decodes. checkedDecode puts the
 * output buffer at the end of one mapped region whose next page is inaccessible. It fills that
 * buffer and the 4096 bytes before it with a marker, decodes through decodePacket or a session,
 * then walks the returned line records. Every breach goes through FUZZ_CHECK, which aborts so
 * libFuzzer records the input. decodeSampleFrames feeds the sample and graph frames to
 * checkedDecode under several settings.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "files/name_file.h"
#include "netsift/netsift.h"
#include "platform/message_box.h"
#include "api/process_state.h"
#include "siftshow/sample_frames.h"

#ifndef NETSIFT_FUZZ_DEFAULT_DATA_DIR
#define NETSIFT_FUZZ_DEFAULT_DATA_DIR "."
#endif

// Prints the printf-style message after a fixed prefix, then aborts; the do-while makes the macro
// a single statement even after an unbraced if.
#define FUZZ_CHECK(condition, ...)                                   \
    do {                                                             \
        if (!(condition)) {                                          \
            std::fprintf(stderr, "fuzz check failed: " __VA_ARGS__); \
            std::fputc('\n', stderr);                                \
            std::abort();                                            \
        }                                                            \
    } while (0)

namespace netsift::fuzz {

namespace {

// The fill for watched bytes: any other value found there after a decode means something wrote it.
constexpr uint8_t kUntouched = 0xA5;
// Bytes before the buffer that are watched for stray writes; bytes after it are an
// inaccessible page, so a write there faults at once.
constexpr std::size_t kLeadingGuard = 4096;
// The largest bufferSize a uint16_t request can carry, so any request's buffer fits in the region.
constexpr std::size_t kLargestBuffer = 0xFFFF;

struct GuardedRegion {
    uint8_t* start = nullptr;  // kLeadingGuard + kLargestBuffer bytes, rounded up to pages
    uint8_t* end = nullptr;    // the first byte of the inaccessible page
};

// Mapped once, on first use, and reused by every decode. With 4096-byte pages, usable is 4096 +
// 65535 = 69631 rounded up to 69632, and 73728 bytes are mapped; the last page is then made
// PROT_NONE.
const GuardedRegion& guardedRegion() {
    static const GuardedRegion region = [] {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t usable = (kLeadingGuard + kLargestBuffer + page - 1) / page * page;
        void* mapped = mmap(nullptr, usable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        FUZZ_CHECK(mapped != MAP_FAILED, "cannot map the guarded buffer");
        auto* start = static_cast<uint8_t*>(mapped);
        FUZZ_CHECK(mprotect(start + usable, page, PROT_NONE) == 0, "cannot protect the guard page");
        return GuardedRegion{start, start + usable};
    }();
    return region;
}

// True when every byte in [from, to) still holds kUntouched; an empty range counts as untouched.
bool allUntouched(const uint8_t* from, const uint8_t* to) {
    for (const uint8_t* p = from; p < to; ++p)
        if (*p != kUntouched) return false;
    return true;
}

// The hook shows nothing and answers IDOK to every box.
int swallowBox(const char*, const char*, unsigned) { return IDOK; }

// A function-local static: the first scratchFolder call sets it, and the exit handler reads it.
std::string& scratchPath() {
    static std::string path;
    return path;
}

void removeScratchFolder() {
    std::error_code ignored;
    if (!scratchPath().empty()) std::filesystem::remove_all(scratchPath(), ignored);
}

}  // namespace

std::string shippedDataDir() {
    const char* fromEnvironment = std::getenv("NETSIFT_DATA_DIR");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : NETSIFT_FUZZ_DEFAULT_DATA_DIR;
}

void silenceMessageBoxes() { platform::setMessageBoxHook(swallowBox); }

void reloadDataFiles(const std::string& folder) {
    // The current directory is held open as a descriptor, so fchdir can return to it after the
    // loaders have run in folder.
    const int previous = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FUZZ_CHECK(previous >= 0, "cannot open the current directory");
    FUZZ_CHECK(chdir(folder.c_str()) == 0, "cannot change into %s", folder.c_str());
    globalVarsDestroy();
    globalVarsInit();
    // libFuzzer writes its artifacts relative to the directory it started in.
    FUZZ_CHECK(fchdir(previous) == 0, "cannot change back");
    close(previous);
}

void reportLoadedData(const char* target, const std::string& folder) {
    unsigned tables = 0;
    for (const NameTableSlot& slot : processState().data.nameDirectory) tables += slot.present ? 1 : 0;
    std::fprintf(stderr, "%s: data files from %s: protocol descriptions %s, %u name tables\n", target,
                 folder.c_str(), processState().data.descriptionsLoaded ? "loaded" : "NOT loaded", tables);
}

std::string scratchFolder() {
    if (scratchPath().empty()) {
        // Memory-backed when it can be: the file targets write a data file on every run.
        std::error_code noShm;
        // /dev/shm is used only when TMPDIR is unset and /dev/shm exists as a directory; otherwise
        // the system temporary directory is used.
        const bool shm = !std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", noShm);
        const std::filesystem::path parent = shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "netsift-fuzz-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside the string itself, so pattern then holds the path of
        // the folder it made.
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder");
        scratchPath() = pattern;
        // Registered only with the first folder, since later calls return the stored path.
        std::atexit(removeScratchFolder);
    }
    return scratchPath();
}

void writeFile(const std::string& path, std::span<const uint8_t> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr, "cannot write %s", path.c_str());
    // An empty span still leaves an empty file, because fopen with "wb" truncates.
    if (!bytes.empty()) FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "short write");
    std::fclose(file);
}

void copyShippedFile(const char* name, const std::string& folder) {
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(shippedDataDir()) / name, std::filesystem::path(folder) / name,
                               std::filesystem::copy_options::overwrite_existing, error);
    // A failed copy is reported, not fatal.
    if (error) std::fprintf(stderr, "fuzz: no shipped %s to copy (%s)\n", name, error.message().c_str());
}

int checkedDecode(const RequestSettings& settings, std::span<const uint8_t> frame) {
    const GuardedRegion& region = guardedRegion();
    // The buffer ends exactly at the guard page, so the first byte past bufferSize faults; with
    // the default 16575, the buffer starts 16575 bytes before that page.
    uint8_t* const buffer = region.end - settings.bufferSize;
    uint8_t* const watched = buffer - kLeadingGuard;
    // Marks the leading guard and the buffer alike, so writes before the buffer and writes into a
    // refused request's buffer can both be seen.
    std::memset(watched, kUntouched, static_cast<std::size_t>(region.end - watched));

    // Exactly sized copies, so that the sanitizer sees any read past the frame or the request.
    std::unique_ptr<uint8_t[]> frameCopy(new uint8_t[frame.size() ? frame.size() : 1]);
    if (!frame.empty()) std::memcpy(frameCopy.get(), frame.data(), frame.size());
    auto request = std::make_unique<DecodeRequest>();
    request->frame = frameCopy.get();
    request->frameLength = static_cast<uint16_t>(frame.size());
    request->bufferSize = settings.bufferSize;
    request->showTitles = settings.showTitles;
    request->showSeparators = settings.showSeparators;
    request->showPayload = settings.showPayload;
    request->detailLevel = settings.detailLevel;
    request->mode = settings.mode;
    request->lineWidth = settings.lineWidth;
    request->lineLimit = settings.lineLimit;
    // Values the decoder has to overwrite: a refused request must leave lineCount at 0, and
    // reservedA and reservedB must come back as 1 and 0.
    request->lineCount = 0xBEEF;
    request->lines = buffer;
    request->reservedA = request->reservedB = 0x5A5A;

    // With a session the frame is decoded as settings.linkType; without one, decodePacket is
    // called directly.
    const int result = settings.session ? netsift_decode_link(settings.session, request.get(), settings.linkType)
                                        : decodePacket(request.get());

    FUZZ_CHECK(allUntouched(watched, buffer), "a byte before the output buffer was written");
    FUZZ_CHECK(request->reservedA == 1 && request->reservedB == 0, "reserved fields not set");
    // Any result other than these two counts as a finding.
    FUZZ_CHECK(result == NETSIFT_OK || result == NETSIFT_REFUSED, "result %d", result);
    if (result == NETSIFT_REFUSED) {
        FUZZ_CHECK(request->lineCount == 0, "refused request with lineCount %u", request->lineCount);
        FUZZ_CHECK(allUntouched(buffer, region.end), "refused request wrote into the buffer");
        return result;
    }

    // Only the low byte of lineLimit bounds the count here: 0x0114 gives 20, and 256 gives 0.
    const std::size_t limit = settings.lineLimit & 0xFF;
    const uint8_t* const end = region.end;
    // The text pool starts after room for limit line records, whether or not all of them were
    // used.
    const uint8_t* const pool = buffer + limit * sizeof(OutputLine);
    FUZZ_CHECK(request->lineCount <= limit, "lineCount %u past the limit %zu", request->lineCount, limit);
    // previousEnd starts at the pool and moves past each text's NUL, so texts must come in buffer
    // order and may not share bytes.
    const char* previousEnd = reinterpret_cast<const char*>(pool);
    for (std::size_t i = 0; i < request->lineCount; ++i) {
        const uint8_t* record = buffer + i * sizeof(OutputLine);
        FUZZ_CHECK(record + sizeof(OutputLine) <= end, "record %zu past bufferSize %u", i, settings.bufferSize);
        OutputLine line;
        std::memcpy(&line, record, sizeof line);
        const auto* text = reinterpret_cast<const uint8_t*>(line.text);
        FUZZ_CHECK(text >= pool && text < end, "text of line %zu outside the text pool", i);
        FUZZ_CHECK(line.text >= previousEnd, "text of line %zu overlaps the text before it", i);
        const std::size_t room = static_cast<std::size_t>(end - text);
        // strnlen stops at room, so a text without a NUL is caught before the scan reaches the
        // inaccessible page.
        const std::size_t length = strnlen(line.text, room);
        FUZZ_CHECK(length < room, "text of line %zu not NUL-terminated inside the buffer", i);
        // With lineWidth 0, only empty texts pass.
        FUZZ_CHECK(length <= settings.lineWidth, "text of line %zu has %zu characters, width %u", i, length,
                   settings.lineWidth);
        previousEnd = line.text + length + 1;
    }
    return result;
}

void decodeSampleFrames() {
    for (const siftshow::FrameEntry& entry : siftshow::frameTable) {
        const std::span<const uint8_t> frame(entry.frame, entry.length);
        // Each entry runs at detail levels 1, 2 and 4 with default settings, then under the narrow
        // settings, then in modes 1 and 2.
        for (uint8_t level : {1, 2, 4}) {
            RequestSettings settings;
            settings.detailLevel = level;
            checkedDecode(settings, frame);
        }
        RequestSettings narrow;  // cut lines and a buffer that runs out
        narrow.lineWidth = 20;
        narrow.lineLimit = 12;
        narrow.bufferSize = 200;
        narrow.detailLevel = 4;
        checkedDecode(narrow, frame);
        for (uint8_t mode : {1, 2}) {
            RequestSettings dump;
            dump.mode = mode;
            checkedDecode(dump, frame);
        }
    }
    // Frames that walk the parse graph (tags, IPv6, ICMPv6, options), so that a fuzzed
    // graph section is walked too.
    struct GraphFrame {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Static, so the vectors are built from the included bytes once per process.
    static const GraphFrame graphFrames[] = {
#include "tests/golden/graph_frames.inc"
    };
    for (const GraphFrame& entry : graphFrames) {
        RequestSettings settings;
        settings.detailLevel = 4;
        checkedDecode(settings, entry.bytes);
    }
}

}  // namespace netsift::fuzz
