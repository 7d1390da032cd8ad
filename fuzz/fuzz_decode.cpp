// decodePacket over any request and any frame, with the shipped data files loaded.
//
// Input: 8 bytes of request, then the frame (all the remaining bytes, so the frame's
// allocation ends exactly at frameLength):
//   0 mode (values below 0xF0 are folded to 0..3, so most inputs exercise a real mode;
//     the summary mode, 3, exists for sessions only)
//   1 switches: bit 0 titles, bit 1 separators, bit 2 payload (set switches carry the
//     whole byte, since any nonzero value means on); bits 3-5 pick a capture link type
//     other than Ethernet, decoded by a session, as is the summary mode
//   2 detail level (raw)   3 line width (raw, 0 included)
//   4-5 line limit (little-endian, raw)   6-7 buffer size (little-endian, raw)
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <span>

#include "fuzz_support.h"

using namespace netsift::fuzz;

namespace {
netsift_session* session = nullptr;
constexpr int kLinkTypes[8] = {1, 113, 276, 0, 108, 101, 228, 229};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceMessageBoxes();
    const std::string folder = shippedDataDir();
    reloadDataFiles(folder);
    reportLoadedData("fuzz_decode", folder);
    char error[NETSIFT_ERRBUF_SIZE];
    session = netsift_open(folder.c_str(), error);
    if (!session) std::fprintf(stderr, "fuzz_decode: no session: %s\n", error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 8;
    if (size < kHeader) return 0;
    RequestSettings settings;
    settings.mode = data[0] < 0xF0 ? data[0] % 4 : data[0];
    const uint8_t switches = data[1];
    settings.showTitles = switches & 0x01 ? switches : 0;
    settings.showSeparators = switches & 0x02 ? switches : 0;
    settings.showPayload = switches & 0x04 ? switches : 0;
    settings.detailLevel = data[2];
    settings.lineWidth = data[3];
    settings.lineLimit = static_cast<uint16_t>(data[4] | data[5] << 8);
    settings.bufferSize = static_cast<uint16_t>(data[6] | data[7] << 8);
    settings.linkType = kLinkTypes[(switches >> 3) & 7];
    if (settings.mode == NETSIFT_MODE_SUMMARY || settings.linkType != 1) settings.session = session;
    std::span<const uint8_t> frame(data + kHeader, size - kHeader);
    if (frame.size() > 0xFFFF) frame = frame.first(0xFFFF);
    checkedDecode(settings, frame);
    return 0;
}
