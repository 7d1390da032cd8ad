// One line of a decode or a dump, with the frame bytes it describes.
//
// Line is a plain CPython type rather than a pybind11 class: a frame gives dozens of
// lines, and a pybind11 instance (a heap holder and an entry in pybind11's instance
// registry each) cost more than the library's whole decode of the frame.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>

namespace netsift_py {

namespace py = pybind11;

// The layer column: the layer's short name in its first five characters, then a blank.
inline constexpr Py_ssize_t kShortNameLength = 5;
inline constexpr Py_ssize_t kLayerColumnWidth = kShortNameLength + 1;

struct LinePosition {
    uint8_t layer = 0;
    int16_t offset = 0;
    uint8_t length = 0;
    uint8_t mask = 0;
};

// A new Line. Without a position (dump lines, and the single empty line of a decode that
// found nothing to show: the library leaves their records' position bytes as the buffer
// held them) layerName is ignored and every position field reads None. lastLine: the
// last line of its decode, the one that carries the marker of a decode that lost lines.
// A summary line has a position but no field columns, whatever its text looks like.
py::object makeLine(py::object text, const LinePosition* position, const py::object& layerName, bool lastLine,
                    bool summary = false);

bool isLine(const py::handle& object);

// The object siftcap --json writes for one line.
py::dict lineToDict(const py::handle& line);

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

}  // namespace netsift_py
