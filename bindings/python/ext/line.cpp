/*
 * Implements netsift.Line as a hand-written CPython type, plus helpers the rest of the extension
 * calls. makeLine builds a LineObject that owns its text str and, for a line with a position, a
 * layer-name str; the getters read these back and give None where there is no position.
 * fieldColumns splits a decode line into name and value by fixed columns, and both the field/value
 * getters and lineToDict use it, so they always agree. FrameBytes borrows the buffer of a
 * bytes-like object or of a Frame's data until it is destroyed. bindLine must run PyType_Ready on
 * the static type before makeLine or isLine is used.
 */
#include "line.h"

#include <structmember.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "frame.h"

namespace netsift_py {

namespace {

// text is always an owned reference; layerName is owned only when hasPosition is set. lastLine and
// summary only steer fieldColumns.
struct LineObject {
    PyObject_HEAD
    PyObject* text;       // str
    PyObject* layerName;  // str, or nullptr without a position
    LinePosition position;
    bool hasPosition;
    bool lastLine;
    bool summary;
};

// Declared ahead because lineCompare and isLine need its address before the initialised definition
// below.
extern PyTypeObject LineType;

LineObject* asLine(PyObject* object) { return reinterpret_cast<LineObject*>(object); }

// Getters must return a new reference, so a borrowed member is increfed before it is handed out.
PyObject* newReference(PyObject* object) {
    Py_INCREF(object);
    return object;
}

// Turns a C++ exception into the Python error a plain CPython function returns.
template <typename Body>
PyObject* guarded(Body body) {
    // release() passes the body's reference on to the caller, so the result is not decrefed on the
    // way out. Exceptions not derived from std::exception are not caught here.
    try {
        return body().release().ptr();
    } catch (py::error_already_set& error) {
        error.restore();
    } catch (const py::builtin_exception& error) {
        error.set_error();
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    }
    return nullptr;
}

// Every positional getter shares this, so a line without a position gives None for layer, offset,
// length and mask alike.
PyObject* positionOrNone(PyObject* self, int value) {
    if (!asLine(self)->hasPosition) Py_RETURN_NONE;
    return PyLong_FromLong(value);
}

PyObject* getText(PyObject* self, void*) { return newReference(asLine(self)->text); }
PyObject* getLayer(PyObject* self, void*) { return positionOrNone(self, asLine(self)->position.layer); }
PyObject* getOffset(PyObject* self, void*) { return positionOrNone(self, asLine(self)->position.offset); }
PyObject* getLength(PyObject* self, void*) { return positionOrNone(self, asLine(self)->position.length); }
PyObject* getMask(PyObject* self, void*) { return positionOrNone(self, asLine(self)->position.mask); }
// The check must come first, because layerName is null without a position and newReference would
// dereference it.
PyObject* getLayerName(PyObject* self, void*) {
    if (!asLine(self)->hasPosition) Py_RETURN_NONE;
    return newReference(asLine(self)->layerName);
}

// A field's line is composed in fixed columns: the layer's short name in 5, a blank, the
// field's name in 14, a blank, then the value. Nothing else fills both blanks and starts
// the name column with a character: a banner has asterisks (or, around a title too long
// for them, blanks) where the name would be, a layer's separator line holds only the
// layer column, a blank line nothing, and a line of a field kind without a rendering of
// its own starts with a blank. siftcap --json splits its lines by the same rule.
constexpr Py_ssize_t kNameColumn = kLayerColumnWidth;
constexpr Py_ssize_t kNameWidth = 14;
// The value starts after the name column and its one blank.
constexpr Py_ssize_t kValueColumn = kNameColumn + kNameWidth + 1;
// The library marks the last line of a decode that lost lines: its first 35 characters,
// blank-filled, then the marker.
constexpr Py_ssize_t kMarkerColumn = 35;
constexpr char kMoreMarker[] = " <*there is more*>";
// sizeof counts the terminating null, so the marker is 18 characters and a marked last line is
// exactly 53 long.
constexpr Py_ssize_t kMoreMarkerLength = sizeof kMoreMarker - 1;

struct FieldColumns {
    Py_ssize_t nameEnd = 0;     // the name is [kNameColumn, nameEnd)
    Py_ssize_t valueEnd = 0;    // the value is [kValueColumn, valueEnd)
};

// The end never drops below start, so an all-blank range gives start: a name column holding "Data"
// and 10 blanks ends at kNameColumn + 4.
Py_ssize_t withoutTrailingBlanks(int kind, const void* data, Py_ssize_t start, Py_ssize_t end) {
    while (end > start && PyUnicode_READ(kind, data, end - 1) == ' ') --end;
    return end;
}

std::optional<FieldColumns> fieldColumns(const LineObject* line) {
    // Lines of a decode have a position; dump lines and summaries are never fields.
    if (!line->hasPosition || line->summary) return std::nullopt;
    PyObject* text = line->text;
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    const int kind = PyUnicode_KIND(text);
    const void* data = PyUnicode_DATA(text);
    auto at = [&](Py_ssize_t i) { return PyUnicode_READ(kind, data, i); };
    // A field line reaches the value column, has a non-blank first character, a blank after the
    // short name, a name that starts with neither a blank nor an asterisk, and a blank just before
    // the value. A line shorter than kValueColumn was cut inside the name column and is not a
    // field.
    if (length < kValueColumn || at(0) == ' ' || at(kShortNameLength) != ' ' || at(kNameColumn) == ' ' ||
        at(kNameColumn) == '*' || at(kValueColumn - 1) != ' ')
        return std::nullopt;
    FieldColumns columns;
    columns.nameEnd = withoutTrailingBlanks(kind, data, kNameColumn, kNameColumn + kNameWidth);
    columns.valueEnd = length;
    // The marker is trusted only on the last line and only at its exact length, so a value that
    // merely contains the same text elsewhere is left whole.
    if (line->lastLine && length == kMarkerColumn + kMoreMarkerLength) {
        bool marked = true;
        for (Py_ssize_t i = 0; i < kMoreMarkerLength && marked; ++i)
            marked = at(kMarkerColumn + i) == static_cast<Py_UCS4>(kMoreMarker[i]);
        // What the marker left of the value, without the blanks that filled it out.
        if (marked) columns.valueEnd = withoutTrailingBlanks(kind, data, kValueColumn, kMarkerColumn);
    }
    return columns;
}

// This throws for the pybind11 callers, while the getters below return PyUnicode_Substring's null
// result directly with the error already set.
py::object substring(PyObject* text, Py_ssize_t start, Py_ssize_t end) {
    PyObject* part = PyUnicode_Substring(text, start, end);
    if (!part) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(part);
}

PyObject* getField(PyObject* self, void*) {
    const auto columns = fieldColumns(asLine(self));
    if (!columns) Py_RETURN_NONE;
    return PyUnicode_Substring(asLine(self)->text, kNameColumn, columns->nameEnd);
}

PyObject* getValue(PyObject* self, void*) {
    const auto columns = fieldColumns(asLine(self));
    if (!columns) Py_RETURN_NONE;
    return PyUnicode_Substring(asLine(self)->text, kValueColumn, columns->valueEnd);
}

PyObject* lineBytes(PyObject* self, PyObject* frame) {
    return guarded([&]() -> py::object {
        const LineObject* line = asLine(self);
        if (!line->hasPosition)
            throw py::value_error(
                "this line has no position in the frame (a dump line, or the empty line of an empty decode)");
        // FrameBytes keeps the buffer held until the lambda returns, after py::bytes has copied
        // the slice.
        FrameBytes bytes(frame);
        // The lead line of a payload group keeps the length of its whole first element
        // even where the frame ends sooner, so the slice stops at the frame's end.
        const long size = static_cast<long>(bytes.size());
        const long first = line->position.offset;
        const long start = std::clamp<long>(first, 0, size);
        // The end is clamped to at least start and at most size. Offset 60 with length 10 on a
        // 64-byte frame gives bytes 60 to 64, and an offset of 100 gives empty bytes.
        const long end = std::clamp<long>(first + line->position.length, start, size);
        return py::bytes(reinterpret_cast<const char*>(bytes.data() + start), static_cast<size_t>(end - start));
    });
}

PyObject* lineToDictMethod(PyObject* self, PyObject*) {
    return guarded([&]() -> py::object { return lineToDict(self); });
}

// A line without a position shows only its text, matching the getters that give None.
PyObject* lineRepr(PyObject* self) {
    return guarded([&]() -> py::object {
        const LineObject* line = asLine(self);
        std::string text = py::repr(line->text);
        if (!line->hasPosition) return py::str("Line(" + text + ")");
        const LinePosition& p = line->position;
        return py::str("Line(" + text + ", layer=" + std::to_string(p.layer) + ", offset=" + std::to_string(p.offset) +
                       ", length=" + std::to_string(p.length) + ", mask=" + std::to_string(p.mask) + ")");
    });
}

// Equal lines: the same text and the same position, or both none.
PyObject* lineCompare(PyObject* self, PyObject* other, int operation) {
    // Ordering operators get NotImplemented, so < between Lines raises TypeError, and == with a
    // non-Line falls back to Python's default.
    if ((operation != Py_EQ && operation != Py_NE) || !PyObject_TypeCheck(other, &LineType)) Py_RETURN_NOTIMPLEMENTED;
    const LineObject* a = asLine(self);
    const LineObject* b = asLine(other);
    // PyUnicode_Compare also returns -1 for "less", so only PyErr_Occurred tells an error apart.
    const int sameText = PyUnicode_Compare(a->text, b->text);
    if (sameText == -1 && PyErr_Occurred()) return nullptr;
    // layerName, lastLine and summary are not compared, so lines that differ only there are equal;
    // lineHash leaves them out as well.
    bool equal = sameText == 0 && a->hasPosition == b->hasPosition;
    if (equal && a->hasPosition)
        equal = a->position.layer == b->position.layer && a->position.offset == b->position.offset &&
                a->position.length == b->position.length && a->position.mask == b->position.mask;
    return PyBool_FromLong(operation == Py_EQ ? equal : !equal);
}

Py_hash_t lineHash(PyObject* self) {
    const LineObject* line = asLine(self);
    Py_hash_t hash = PyObject_Hash(line->text);
    if (hash == -1) return -1;
    if (line->hasPosition) {
        const LinePosition& p = line->position;
        // Only the low 16 bits of offset go in, and fields may overlap, so different positions can
        // share a hash; that stays consistent with equality, which compares the full values.
        const uint64_t packed = (uint64_t{p.layer} << 32) | (uint64_t{static_cast<uint16_t>(p.offset)} << 16) |
                                (uint64_t{p.length} << 8) | p.mask;
        hash = static_cast<Py_hash_t>(static_cast<uint64_t>(hash) * 1000003u ^ (packed + 1));
        // CPython reserves -1 for a failed hash, so a computed -1 becomes -2.
        if (hash == -1) hash = -2;
    }
    return hash;
}

void lineDealloc(PyObject* self) {
    Py_XDECREF(asLine(self)->text);
    // XDECREF is needed because layerName is null on lines without a position.
    Py_XDECREF(asLine(self)->layerName);
    Py_TYPE(self)->tp_free(self);
}

// Every entry has a null setter, so all these attributes are read-only.
PyGetSetDef lineProperties[] = {
    {"text", getText, nullptr,
     "The line as the library wrote it (str; the library's 8-bit text read as Latin-1).", nullptr},
    {"field", getField, nullptr,
     "On a field's line, the field's name as shown, without the blanks that fill its\n"
     "column (a repeated field keeps its number and offset: \"Data   0/0054\"); None on\n"
     "banners, blank lines, lines of the layer column alone, dump lines and lines cut\n"
     "inside the name column.",
     nullptr},
    {"value", getValue, nullptr,
     "On a field's line, everything right of the name column (\"\" for a heading without\n"
     "a value; on the last line of a decode that lost lines, what the \"<*there is\n"
     "more*>\" marker left of it); None where field is None.",
     nullptr},
    {"layer", getLayer, nullptr, "Index of the protocol layer the line belongs to (int), or None.", nullptr},
    {"layer_name", getLayerName, nullptr,
     "The layer's short name (\"MAC\", \"IP\", \"TCP\", ...) from the layer column of the\n"
     "frame's lines, or None. A line that shows no whole column (a blank separator, a\n"
     "width under 6) takes it from another line of its layer, or else has what it shows.",
     nullptr},
    {"offset", getOffset, nullptr, "Where the described bytes begin in the frame (int), or None.", nullptr},
    {"length", getLength, nullptr, "How many frame bytes the line describes (int), or None.", nullptr},
    {"mask", getMask, nullptr, "Which bits of those bytes the line shows (int, 255 for all), or None.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef lineMethods[] = {
    {"bytes", lineBytes, METH_O,
     "bytes(frame) -> bytes\n"
     "\n"
     "The bytes of frame (bytes-like or Frame) that the line describes: frame[offset:\n"
     "offset + length], ending at the frame's end. Raises ValueError for a line\n"
     "without a position."},
    {"to_dict", lineToDictMethod, METH_NOARGS,
     "to_dict() -> dict\n"
     "\n"
     "The line as siftcap --json writes it: {\"text\": ...}, then \"field\" and \"value\"\n"
     "on a field's line, then \"layer\", \"offset\", \"length\" and \"mask\" on a line\n"
     "with a position."},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject LineType = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "netsift.Line";
    type.tp_basicsize = sizeof(LineObject);
    type.tp_dealloc = lineDealloc;
    type.tp_repr = lineRepr;
    type.tp_hash = lineHash;
    // Only the default flags are set, so Line cannot be subclassed and is not tracked by the cycle
    // collector; its members are strs, which hold no references.
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_doc =
        "One line the library wrote for a frame, tied to the frame bytes it describes.\n"
        "\n"
        "Lines of a decode (Decoder.decode) carry the position of their field: layer,\n"
        "offset, length and mask; a summary (Decoder.summary) that of the innermost\n"
        "protocol it names. Dump lines (Decoder.hex, Decoder.chars) and the single\n"
        "empty line of a decode that found nothing to show have None there. Lines come\n"
        "from a Decoder; they are not made directly.";
    type.tp_richcompare = lineCompare;
    type.tp_methods = lineMethods;
    type.tp_getset = lineProperties;
    return type;
}();

}  // namespace

// text is released into the line, so the caller's object is left empty; layerName is increfed only
// when a position is given.
py::object makeLine(py::object text, const LinePosition* position, const py::object& layerName, bool lastLine,
                    bool summary) {
    // PyObject_New does not zero the fields, so each one is set below. If allocation fails, the
    // throw comes before text is released, and the caller's object still owns it.
    LineObject* line = PyObject_New(LineObject, &LineType);
    if (!line) throw py::error_already_set();
    line->text = text.release().ptr();
    line->lastLine = lastLine;
    line->summary = summary;
    line->hasPosition = position != nullptr;
    line->position = position ? *position : LinePosition{};
    line->layerName = position ? newReference(layerName.ptr()) : nullptr;
    return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(line));
}

bool isLine(const py::handle& object) { return PyObject_TypeCheck(object.ptr(), &LineType); }

// The handle is cast without a type check, so callers pass only Lines. Insertion order gives the
// documented key order: text, field, value, then the position.
py::dict lineToDict(const py::handle& object) {
    const LineObject* line = asLine(object.ptr());
    py::dict result;
    result["text"] = py::reinterpret_borrow<py::object>(line->text);
    if (const auto columns = fieldColumns(line)) {
        result["field"] = substring(line->text, kNameColumn, columns->nameEnd);
        result["value"] = substring(line->text, kValueColumn, columns->valueEnd);
    }
    if (line->hasPosition) {
        result["layer"] = line->position.layer;
        result["offset"] = line->position.offset;
        result["length"] = line->position.length;
        result["mask"] = line->position.mask;
    }
    return result;
}

FrameBytes::FrameBytes(const py::handle& frame) {
    py::handle source = frame;
    // A Frame is unwrapped to its data bytes, so both kinds share the buffer path below.
    if (py::isinstance<Frame>(frame)) source = frame.cast<const Frame&>().data;
    // str is rejected by name so the message can suggest encode or bytes.fromhex.
    if (PyUnicode_Check(source.ptr()))
        throw py::type_error("a frame is bytes, not str (encode it, or use bytes.fromhex for hexadecimal text)");
    // PyBUF_SIMPLE asks for contiguous bytes. A failure's error is cleared and replaced by a
    // TypeError naming the type that was passed.
    if (PyObject_GetBuffer(source.ptr(), &view_, PyBUF_SIMPLE) != 0) {
        PyErr_Clear();
        throw py::type_error(std::string("a frame is bytes, bytearray, memoryview or netsift.Frame, not ") +
                             Py_TYPE(source.ptr())->tp_name);
    }
}

// When the constructor throws, the destructor never runs, so only a buffer that was actually
// obtained is released here.
FrameBytes::~FrameBytes() { PyBuffer_Release(&view_); }

void bindLine(py::module_& module) {
    if (PyType_Ready(&LineType) < 0) throw py::error_already_set();
    // The module attribute holds a new reference to the static type, which is never deallocated.
    module.attr("Line") = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&LineType));
}

}  // namespace netsift_py
