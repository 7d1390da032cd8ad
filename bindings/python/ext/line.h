// One line of a decode or a dump, with the frame bytes it describes.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string_view>

namespace netsift_py {

namespace py = pybind11;

struct Line {
    py::str text;
    // Dump lines, and the single empty line of a decode that found nothing to show, carry
    // no position: the library leaves their records' position bytes as the buffer held them.
    bool hasPosition = false;
    uint8_t layer = 0;
    int16_t offset = 0;
    uint8_t length = 0;
    uint8_t mask = 0;
    py::object layerName;  // None without a position
};

// The layer column: the layer's short name in its first five characters, then a blank.
inline constexpr Py_ssize_t kShortNameLength = 5;
inline constexpr Py_ssize_t kLayerColumnWidth = kShortNameLength + 1;

// The frame bytes of a bytes-like object or a Frame, held for as long as the view lives.
class FrameBytes {
public:
    explicit FrameBytes(const py::handle& frame);
    ~FrameBytes();
    FrameBytes(const FrameBytes&) = delete;
    FrameBytes& operator=(const FrameBytes&) = delete;

    const uint8_t* data() const { return static_cast<const uint8_t*>(view_.buf); }
    size_t size() const { return static_cast<size_t>(view_.len); }

private:
    Py_buffer view_{};
};

void bindLine(py::module_& module);

// The object siftcap --json writes for one line.
py::dict lineToDict(const Line& line);

}  // namespace netsift_py
