#include "line.h"

#include <algorithm>
#include <string>

#include "frame.h"

namespace netsift_py {

namespace {

py::object positionOrNone(const Line& line, int value) {
    return line.hasPosition ? py::object(py::int_(value)) : py::object(py::none());
}

py::bytes lineBytes(const Line& line, const py::handle& frame) {
    if (!line.hasPosition)
        throw py::value_error("this line has no position in the frame (a dump line, or the empty line of an empty decode)");
    FrameBytes bytes(frame);
    // The lead line of a payload group keeps the length of its whole first element even
    // where the frame ends sooner, so the slice stops at the frame's end.
    const size_t size = bytes.size();
    const size_t start = std::min<size_t>(static_cast<size_t>(std::max<int>(line.offset, 0)), size);
    const size_t end = std::min<size_t>(start + line.length, size);
    return py::bytes(reinterpret_cast<const char*>(bytes.data() + start), end - start);
}

std::string lineRepr(const Line& line) {
    std::string text = py::repr(line.text);
    if (!line.hasPosition) return "Line(" + text + ")";
    return "Line(" + text + ", layer=" + std::to_string(line.layer) + ", offset=" + std::to_string(line.offset) +
           ", length=" + std::to_string(line.length) + ", mask=" + std::to_string(line.mask) + ")";
}

bool sameLine(const Line& a, const Line& b) {
    if (a.hasPosition != b.hasPosition || !a.text.equal(b.text)) return false;
    return !a.hasPosition ||
           (a.layer == b.layer && a.offset == b.offset && a.length == b.length && a.mask == b.mask);
}

}  // namespace

FrameBytes::FrameBytes(const py::handle& frame) {
    py::handle source = frame;
    if (py::isinstance<Frame>(frame)) source = frame.cast<const Frame&>().data;
    if (PyUnicode_Check(source.ptr()))
        throw py::type_error("a frame is bytes, not str (encode it, or use bytes.fromhex for hexadecimal text)");
    if (PyObject_GetBuffer(source.ptr(), &view_, PyBUF_SIMPLE) != 0) {
        PyErr_Clear();
        throw py::type_error(std::string("a frame is bytes, bytearray, memoryview or netsift.Frame, not ") +
                             Py_TYPE(source.ptr())->tp_name);
    }
}

FrameBytes::~FrameBytes() { PyBuffer_Release(&view_); }

py::dict lineToDict(const Line& line) {
    py::dict object;
    object["text"] = line.text;
    if (line.hasPosition) {
        object["layer"] = line.layer;
        object["offset"] = line.offset;
        object["length"] = line.length;
        object["mask"] = line.mask;
    }
    return object;
}

void bindLine(py::module_& module) {
    py::class_<Line>(module, "Line",
                     "One line the library wrote for a frame, tied to the frame bytes it describes.\n"
                     "\n"
                     "Lines of a decode (Decoder.decode) carry the position of their field:\n"
                     "layer, offset, length and mask. Dump lines (Decoder.hex, Decoder.chars)\n"
                     "and the single empty line of a decode that found nothing to show have\n"
                     "None there.")
        .def_property_readonly(
            "text", [](const Line& line) { return line.text; },
            "The line as the library wrote it (str; the library's 8-bit text read as Latin-1).")
        .def_property_readonly(
            "layer", [](const Line& line) { return positionOrNone(line, line.layer); },
            "Index of the protocol layer the line belongs to (int), or None.")
        .def_property_readonly(
            "layer_name", [](const Line& line) { return line.layerName; },
            "The layer's short name (\"MAC\", \"IP\", \"TCP\", ...) from the layer column of\n"
            "the frame's lines, or None. A line that shows no whole column (a blank\n"
            "separator, a width under 6) takes it from another line of its layer, or\n"
            "else has what it shows.")
        .def_property_readonly(
            "offset", [](const Line& line) { return positionOrNone(line, line.offset); },
            "Where the described bytes begin in the frame (int), or None.")
        .def_property_readonly(
            "length", [](const Line& line) { return positionOrNone(line, line.length); },
            "How many frame bytes the line describes (int), or None.")
        .def_property_readonly(
            "mask", [](const Line& line) { return positionOrNone(line, line.mask); },
            "Which bits of those bytes the line shows (int, 255 for all), or None.")
        .def("bytes", &lineBytes, py::arg("frame"),
             "bytes(frame) -> bytes\n"
             "\n"
             "The bytes of frame (bytes-like or Frame) that the line describes: frame[offset:\n"
             "offset + length], ending at the frame's end. Raises ValueError for a line\n"
             "without a position.")
        .def("to_dict", &lineToDict,
             "to_dict() -> dict\n"
             "\n"
             "The line as siftcap --json writes it: {\"text\": ...} and, for a line with a\n"
             "position, \"layer\", \"offset\", \"length\" and \"mask\".")
        .def("__repr__", &lineRepr)
        .def("__eq__", [](const Line& a, const py::object& b) -> py::object {
            if (!py::isinstance<Line>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(sameLine(a, b.cast<const Line&>()));
        })
        .def("__hash__", [](const Line& line) {
            return py::hash(py::make_tuple(line.text, line.hasPosition, line.layer, line.offset, line.length,
                                           line.mask));
        });
}

}  // namespace netsift_py
