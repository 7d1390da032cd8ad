// A decoder: one library session, one request and one output buffer, reused for every
// frame. The GIL is released while the library works; a lock lets one call at a time use
// the session, as the library requires.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <netsift/netsift.h>

#include "line.h"

namespace netsift_py {

namespace py = pybind11;

// The type plain bytes are decoded as.
inline constexpr int kLinkTypeEthernet = NETSIFT_LINKTYPE_ETHERNET;
// The most bytes one request can carry; longer frames are decoded over their first part.
inline constexpr size_t kMaxRequestFrame = 0xFFFF;

struct DecoderSettings {
    py::object dataDir;  // None or the folder as given
    uint8_t detailLevel = NETSIFT_DETAIL_NORMAL;
    bool titles = true;
    bool separators = true;
    bool payload = true;
    uint8_t width = 255;
    uint8_t maxLines = 255;
};

class Decoder {
public:
    explicit Decoder(DecoderSettings settings);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // The lines of one request on frame (bytes-like or Frame) in mode; an empty frame
    // has none. linkType < 0: the Frame's own link type, Ethernet for plain bytes.
    py::list decode(const py::handle& frame, int linkType, uint8_t mode);
    void close();

    const DecoderSettings& settings() const { return settings_; }
    bool closed() const { return session_ == nullptr; }

private:
    DecoderSettings settings_;
    netsift_session* session_ = nullptr;
    DecodeRequest request_{};
    std::vector<uint8_t> buffer_;  // OutputLine records, then the text pool
    std::mutex busy_;              // one call at a time on the session and the buffer

    // The last request's lines as the buffer holds them, before they become Lines.
    struct StoredLine {
        const char* text;
        size_t length;
        LinePosition position;
    };
    std::vector<StoredLine> stored_;

    // Each layer's short name, kept across decodes so that a frame's lines reuse one
    // str instead of making one a frame; a decode counts as having seen a layer only
    // when one of its own lines showed the column (seenIn == the decode's number).
    struct LayerName {
        uint64_t seenIn = 0;
        char column[kShortNameLength] = {};
        py::object name;
    };
    std::array<LayerName, 256> layerNames_;
    uint64_t decodes_ = 0;

    py::list collectLines();
    // A frame whose link type the data files do not describe: a note, then its hex dump.
    py::list showAsData(int linkType);
};

void bindDecoder(py::module_& module);

}  // namespace netsift_py
