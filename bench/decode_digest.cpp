// Differential check of two builds of the library: decodes every frame of a pcap file
// under many requests (modes, levels, switches, narrow lines, small buffers, cut and
// altered frames) and prints one digest per frame. Run it against the old and the new
// libnetsift and compare the two outputs; --text N prints frame N's lines in full.
// Usage: netsift_digest LIBRARY CAPTURE [--text N]   (run from the folder with the data files)
#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "netsift/netsift.h"

namespace {

using DecodeFunction = int (*)(DecodeRequest*);

struct Config {
    uint8_t mode, level, titles, separators, payload, lineWidth, lineLimit;
    bool smallBuffer;  // a buffer a third of the layout's size
};

std::vector<Config> configs() {
    std::vector<Config> list;
    for (int switches = 0; switches < 8; ++switches)
        list.push_back({NETSIFT_MODE_DECODE, 2, uint8_t(switches & 1), uint8_t(switches >> 1 & 1), uint8_t(switches >> 2 & 1), 55, 255, false});
    for (uint8_t level : {1, 4}) {
        list.push_back({NETSIFT_MODE_DECODE, level, 1, 1, 1, 55, 255, false});
        list.push_back({NETSIFT_MODE_DECODE, level, 0, 0, 0, 80, 255, false});
    }
    list.push_back({NETSIFT_MODE_DECODE, 4, 1, 1, 1, 30, 12, false});
    list.push_back({NETSIFT_MODE_DECODE, 2, 1, 1, 1, 55, 40, true});
    list.push_back({NETSIFT_MODE_DECODE, 2, 1, 1, 1, 7, 255, false});
    list.push_back({NETSIFT_MODE_HEX, 2, 1, 1, 1, 55, 255, false});
    list.push_back({NETSIFT_MODE_HEX, 2, 1, 1, 1, 20, 5, false});
    list.push_back({NETSIFT_MODE_CHARS, 2, 1, 1, 1, 55, 255, false});
    list.push_back({NETSIFT_MODE_CHARS, 2, 1, 1, 1, 30, 255, true});
    return list;
}

struct Digest {
    uint64_t value = 1469598103934665603ull;
    void add(const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) value = (value ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    }
};

constexpr std::size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

// Decodes one frame under one config; adds the result to digest and, when text is set,
// prints it. Returns false when a byte past bufferSize was written.
bool decodeOne(DecodeFunction decode, const std::vector<uint8_t>& frame, const Config& config, Digest& digest, bool text) {
    const std::size_t full = std::size_t{config.lineLimit} * (sizeof(OutputLine) + config.lineWidth + 1u);
    const std::size_t size = config.smallBuffer ? full / 3 : full;
    std::vector<uint8_t> buffer(size + kGuard, kGuardByte);
    // A pattern rather than zeros, so that a stray NUL past the output shows in the digest.
    for (std::size_t i = 0; i < size; ++i) buffer[i] = static_cast<uint8_t>(0x5A ^ (i * 7));
    DecodeRequest request{};
    request.frame = frame.data();
    request.frameLength = static_cast<uint16_t>(frame.size());
    request.bufferSize = static_cast<uint16_t>(size);
    request.showTitles = config.titles;
    request.showSeparators = config.separators;
    request.showPayload = config.payload;
    request.detailLevel = config.level;
    request.mode = config.mode;
    request.lineWidth = config.lineWidth;
    request.lineLimit = config.lineLimit;
    request.lines = buffer.data();
    const int result = decode(&request);
    digest.add(&result, sizeof result);
    digest.add(&request.lineCount, sizeof request.lineCount);
    for (uint16_t i = 0; i < request.lineCount; ++i) {
        OutputLine line;
        std::memcpy(&line, buffer.data() + i * sizeof(OutputLine), sizeof line);
        digest.add(line.text, std::strlen(line.text) + 1);
        digest.add(&line.layerIndex, sizeof line - sizeof line.text);
        if (text) std::printf("%3u %2u %5d %3u %02X |%s|\n", i, line.layerIndex, line.frameOffset, line.byteLength, line.valueMask, line.text);
    }
    // Everything past the records, the text pool's unused bytes included, must be as the
    // library left it.
    const std::size_t records = std::size_t{request.lineCount} * sizeof(OutputLine);
    if (records < size) digest.add(buffer.data() + records, size - records);
    for (std::size_t i = size; i < buffer.size(); ++i)
        if (buffer[i] != kGuardByte) return false;
    return true;
}

// The frame itself, the frame cut short, and the frame with a few header bytes changed.
std::vector<std::vector<uint8_t>> variantsOf(const std::vector<uint8_t>& frame, uint64_t& seed) {
    auto next = [&seed] { seed = seed * 6364136223846793005ull + 1442695040888963407ull; return static_cast<uint32_t>(seed >> 33); };
    std::vector<std::vector<uint8_t>> variants{frame};
    variants.emplace_back(frame.begin(), frame.begin() + 1 + next() % frame.size());
    std::vector<uint8_t> altered = frame;
    for (int k = 0; k < 3; ++k) altered[next() % std::min<std::size_t>(altered.size(), 80)] = static_cast<uint8_t>(next());
    variants.push_back(altered);
    return variants;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: netsift_digest LIBRARY CAPTURE [--text N]\n");
        return 2;
    }
    const long textFrame = argc > 4 && std::strcmp(argv[3], "--text") == 0 ? std::atol(argv[4]) : -1;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "netsift_digest: %s\n", dlerror());
        return 1;
    }
    auto decode = reinterpret_cast<DecodeFunction>(dlsym(library, "decodePacket"));
    if (!decode) {
        std::fprintf(stderr, "netsift_digest: %s has no decodePacket\n", argv[1]);
        return 1;
    }
    FILE* capture = std::fopen(argv[2], "rb");
    uint8_t header[24];
    if (!capture || std::fread(header, 1, sizeof header, capture) != sizeof header || std::memcmp(header, "\xD4\xC3\xB2\xA1", 4) != 0) {
        std::fprintf(stderr, "netsift_digest: %s: not a little-endian pcap file\n", argv[2]);
        return 1;
    }

    const std::vector<Config> list = configs();
    uint64_t seed = 20261213;
    uint8_t record[16];
    for (long index = 0; std::fread(record, 1, sizeof record, capture) == sizeof record; ++index) {
        uint32_t captured;
        std::memcpy(&captured, record + 8, sizeof captured);
        if (captured == 0 || captured > 65535) {
            std::fprintf(stderr, "netsift_digest: %s: frame %ld has length %u\n", argv[2], index, captured);
            return 1;
        }
        std::vector<uint8_t> frame(captured);
        if (std::fread(frame.data(), 1, captured, capture) != captured) {
            std::fprintf(stderr, "netsift_digest: %s: frame %ld is cut short\n", argv[2], index);
            return 1;
        }
        Digest digest;
        for (const auto& variant : variantsOf(frame, seed))
            for (const Config& config : list) {
                const bool text = index == textFrame;
                if (text) std::printf("-- %zu bytes, mode %u level %u switches %u%u%u width %u limit %u%s\n", variant.size(), config.mode, config.level,
                                      config.titles, config.separators, config.payload, config.lineWidth, config.lineLimit, config.smallBuffer ? " small buffer" : "");
                if (!decodeOne(decode, variant, config, digest, text)) {
                    std::fprintf(stderr, "netsift_digest: frame %ld: a byte past bufferSize was written\n", index);
                    return 1;
                }
            }
        if (textFrame < 0) std::printf("%ld %016" PRIx64 "\n", index, digest.value);
    }
    return 0;
}
