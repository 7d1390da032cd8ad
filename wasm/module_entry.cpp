// The page's module: holds one capture in memory, indexes its frames and decodes one
// frame at a time with the library. The page calls these exports through the module's
// heap; every pointer it receives stays valid until the next call that names the same
// kind of result (a new capture, a new decode).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "capture_index.h"
#include "capture/capture_time.h"
#include "netsift/netsift.h"

namespace {

using netsift::web::CaptureIndex;
using netsift::web::IndexedFrame;

// The data files are embedded in the module's file system here.
constexpr const char* kDataFolder = "/netsift";
constexpr int kLineLimit = 255;
constexpr int kLargestRequest = 65535;  // frameLength and bufferSize are 16 bits wide

struct ModuleState {
    netsift_session* session = nullptr;
    std::string message;
    // malloc rather than a vector: a file too large for the module's memory is refused
    // with a null pointer instead of ending the module.
    std::unique_ptr<uint8_t, decltype(&std::free)> file{nullptr, &std::free};
    size_t fileSize = 0;
    CaptureIndex index;
    std::vector<uint32_t> frameTable;  // kFrameColumns words per frame, for the page to read in place
    std::vector<uint8_t> lineBuffer = std::vector<uint8_t>(kLargestRequest);
    std::vector<int32_t> lineTable;  // kLineColumns words per decoded line
    std::string note;                // the first line of a frame shown as data
};

constexpr size_t kFrameColumns = 7;
constexpr size_t kLineColumns = 6;

ModuleState& state() {
    static ModuleState instance;
    return instance;
}

// Names of common link types the data files do not describe, as libpcap spells them, so
// that the note on such a frame reads as siftcap's; any other link type goes by number.
struct LinkTypeName {
    int linkType;
    const char* name;
};
constexpr LinkTypeName kLinkTypeNames[] = {
    {6, "IEEE802"},           {8, "SLIP"},
    {9, "PPP"},               {10, "FDDI"},
    {50, "PPP_SERIAL"},       {51, "PPP_ETHER"},
    {104, "C_HDLC"},          {105, "IEEE802_11"},
    {107, "FRELAY"},          {119, "PRISM_HEADER"},
    {127, "IEEE802_11_RADIO"}, {163, "IEEE802_11_RADIO_AVS"},
    {189, "USB_LINUX"},       {192, "PPI"},
    {195, "IEEE802_15_4"},    {201, "BLUETOOTH_HCI_H4_WITH_PHDR"},
    {220, "USB_LINUX_MMAPPED"}, {239, "NFLOG"},
    {249, "USBPCAP"},
};

std::string undecodedNote(int linkType) {
    std::string note = "LINK  link type " + std::to_string(linkType);
    for (const LinkTypeName& entry : kLinkTypeNames)
        if (entry.linkType == linkType) note = note + " (" + entry.name + ")";
    return note + " not decoded";
}

void appendLine(std::vector<int32_t>& table, const char* text, bool positioned, const OutputLine& line) {
    table.push_back(static_cast<int32_t>(reinterpret_cast<uintptr_t>(text)));
    table.push_back(positioned ? 1 : 0);
    table.push_back(line.layerIndex);
    table.push_back(line.frameOffset);
    table.push_back(line.byteLength);
    table.push_back(line.valueMask);
}

uint16_t bufferSizeFor(int width) {
    const size_t size = kLineLimit * sizeof(OutputLine) + kLineLimit * (static_cast<size_t>(width) + 1);
    return static_cast<uint16_t>(std::min<size_t>(size, kLargestRequest));
}

}  // namespace

extern "C" {

// Opens the decoding session on the embedded data files; 1 when the library can decode,
// 0 otherwise (ns_message says why).
EMSCRIPTEN_KEEPALIVE int ns_start() {
    ModuleState& s = state();
    if (s.session) return 1;
    char error[NETSIFT_ERRBUF_SIZE] = "";
    s.session = netsift_open(kDataFolder, error);
    if (!s.session) {
        s.message = error;
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* ns_version() { return netsift_version(); }

EMSCRIPTEN_KEEPALIVE const char* ns_message() { return state().message.c_str(); }

// Room for a capture file of `size` bytes, or null when the module's memory cannot hold
// it; the previous capture is dropped either way.
EMSCRIPTEN_KEEPALIVE uint8_t* ns_capture_buffer(uint32_t size) {
    ModuleState& s = state();
    s.index = CaptureIndex{};
    s.frameTable = {};
    s.file.reset(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
    s.fileSize = s.file ? size : 0;
    return s.file.get();
}

// Indexes the file placed in the capture buffer. Returns the number of frames found, or
// -1 when the file is not a capture. ns_message holds the fault, empty when the whole
// file was read.
EMSCRIPTEN_KEEPALIVE int ns_capture_open() {
    ModuleState& s = state();
    s.index = netsift::web::indexCapture(std::span<const uint8_t>(s.file.get(), s.fileSize));
    s.message = s.index.fault;
    if (s.index.format == netsift::web::CaptureFormat::kNone) return -1;
    s.frameTable.resize(s.index.frames.size() * kFrameColumns);
    for (size_t i = 0; i < s.index.frames.size(); ++i) {
        const IndexedFrame& f = s.index.frames[i];
        uint32_t* row = &s.frameTable[i * kFrameColumns];
        row[0] = f.offset;
        row[1] = f.capturedLength;
        row[2] = f.originalLength;
        // The seconds are signed: the page reads the high word as a signed one.
        row[3] = static_cast<uint32_t>(static_cast<uint64_t>(f.time.seconds) & 0xFFFFFFFF);
        row[4] = static_cast<uint32_t>(static_cast<uint64_t>(f.time.seconds) >> 32);
        row[5] = f.time.microseconds;
        row[6] = f.linkType;
    }
    return static_cast<int>(s.index.frames.size());
}

// Per frame: offset in the file, captured length, original length, seconds since 1970
// (low word, then high word of a signed 64-bit number), microseconds, link type.
EMSCRIPTEN_KEEPALIVE const uint32_t* ns_frame_table() { return state().frameTable.data(); }

// The capture time of frame `number` (from 0) as siftcap writes it, the same text for
// any stamp; valid until the next call. Empty for a frame that does not exist.
EMSCRIPTEN_KEEPALIVE const char* ns_frame_time(uint32_t number) {
    static char text[netsift::capture::kCaptureTimeTextSize];
    text[0] = '\0';
    const ModuleState& s = state();
    if (number < s.index.frames.size()) netsift::capture::formatCaptureTime(s.index.frames[number].time, text);
    return text;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* ns_file_bytes() { return state().file.get(); }

// Decodes frame `number` (from 0) as the switches ask. Returns the number of lines, or
// -1 when the frame cannot be decoded (ns_message says why). Frames longer than one
// request carries are decoded over their first 65535 bytes, as siftcap does.
EMSCRIPTEN_KEEPALIVE int ns_decode(uint32_t number, int mode, int detail, int titles, int separators, int payload,
                                   int width, int lineLimit) {
    ModuleState& s = state();
    s.lineTable.clear();
    if (!s.session || number >= s.index.frames.size()) {
        s.message = "no such frame";
        return -1;
    }
    const IndexedFrame& frame = s.index.frames[number];
    if (frame.capturedLength == 0) {
        s.message = "empty frame";
        return -1;
    }
    width = std::clamp(width, 1, 255);
    lineLimit = std::clamp(lineLimit, 1, kLineLimit);
    std::fill(s.lineBuffer.begin(), s.lineBuffer.end(), 0);
    DecodeRequest request{};
    request.frame = s.file.get() + frame.offset;
    request.frameLength = static_cast<uint16_t>(std::min<uint32_t>(frame.capturedLength, kLargestRequest));
    request.bufferSize = bufferSizeFor(width);
    request.showTitles = titles != 0;
    request.showSeparators = separators != 0;
    request.showPayload = payload != 0;
    request.detailLevel = static_cast<uint8_t>(detail);
    request.mode = static_cast<uint8_t>(mode);
    request.lineWidth = static_cast<uint8_t>(width);
    request.lineLimit = static_cast<uint16_t>(lineLimit);
    request.lines = s.lineBuffer.data();
    // The dumps show bytes whatever their link; the fields and the summary need the link
    // header read first. The request is well formed, so the library refuses a link-aware
    // read only for a link type its data files do not describe: such a frame is shown as
    // data, a note naming the link type, then (in the fields mode) its hex dump.
    const bool linkAware = mode == NETSIFT_MODE_DECODE || mode == NETSIFT_MODE_SUMMARY;
    bool served = true;
    bool positioned = linkAware;
    if (!linkAware) {
        served = netsift_decode(s.session, &request);
    } else if (!netsift_decode_link(s.session, &request, static_cast<int>(frame.linkType))) {
        s.note = undecodedNote(static_cast<int>(frame.linkType));
        if (s.note.size() > static_cast<size_t>(width)) s.note.resize(static_cast<size_t>(width));
        appendLine(s.lineTable, s.note.c_str(), false, OutputLine{});
        positioned = false;
        request.lineCount = 0;
        if (mode == NETSIFT_MODE_DECODE && lineLimit > 1) {
            request.mode = NETSIFT_MODE_HEX;
            request.lineLimit = static_cast<uint16_t>(lineLimit - 1);
            served = netsift_decode(s.session, &request);
        }
    }
    if (!served) {
        s.lineTable.clear();
        s.message = "the library refused the request";
        return -1;
    }
    // The library writes positions only for lines made from a field: in decode mode every
    // line but the single empty line of a decode that showed nothing, and the summary line.
    const OutputLine* lines = reinterpret_cast<const OutputLine*>(s.lineBuffer.data());
    if (positioned && mode == NETSIFT_MODE_DECODE && request.lineCount == 1) {
        OutputLine first;
        std::memcpy(&first, &lines[0], sizeof first);
        if (first.text[0] == '\0') positioned = false;
    }
    for (uint16_t i = 0; i < request.lineCount; ++i) {
        OutputLine line;
        std::memcpy(&line, &lines[i], sizeof line);
        appendLine(s.lineTable, line.text, positioned, line);
    }
    s.message.clear();
    return static_cast<int>(s.lineTable.size() / kLineColumns);
}

// Per decoded line: address of its text, whether it has a position, layer, offset,
// length, mask.
EMSCRIPTEN_KEEPALIVE const int32_t* ns_line_table() { return state().lineTable.data(); }

}  // extern "C"
