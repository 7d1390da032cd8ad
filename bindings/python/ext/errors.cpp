#include "errors.h"

namespace netsift_py {

namespace {

// Leaked on purpose: they live as long as the interpreter, and a destructor run at exit,
// after the interpreter is gone, would crash.
py::object* dataError = nullptr;
py::object* decodeError = nullptr;
py::object* filterError = nullptr;
py::object* captureError = nullptr;

[[noreturn]] void raiseWith(const py::object& type, const py::object& instance) {
    PyErr_SetObject(type.ptr(), instance.ptr());
    throw py::error_already_set();
}

}  // namespace

void loadErrorClasses() {
    py::module_ errors = py::module_::import("netsift._errors");
    dataError = new py::object(errors.attr("DataError"));
    decodeError = new py::object(errors.attr("DecodeError"));
    filterError = new py::object(errors.attr("FilterError"));
    captureError = new py::object(errors.attr("CaptureError"));
}

void raiseDataError(const std::string& message) {
    // A data folder's name may hold bytes that are not UTF-8; keep them as the file system does.
    py::object text = py::reinterpret_steal<py::object>(PyUnicode_DecodeFSDefaultAndSize(message.data(),
                                                                                         static_cast<Py_ssize_t>(message.size())));
    if (!text) throw py::error_already_set();
    raiseWith(*dataError, (*dataError)(text));
}

void raiseDecodeError(const std::string& message) { raiseWith(*decodeError, (*decodeError)(message)); }

void raiseFilterError(const std::string& message, const py::object& filename) {
    raiseWith(*filterError, (*filterError)(message, py::arg("filename") = filename));
}

void raiseCaptureError(const std::string& message, const py::object& filename, std::optional<uint64_t> frame) {
    py::object number = frame ? py::object(py::int_(*frame)) : py::object(py::none());
    py::object text = py::reinterpret_steal<py::object>(PyUnicode_DecodeFSDefaultAndSize(message.data(),
                                                                                         static_cast<Py_ssize_t>(message.size())));
    if (!text) throw py::error_already_set();
    raiseWith(*captureError, (*captureError)(text, py::arg("filename") = filename, py::arg("frame") = number));
}

void raiseOsError(int error, const py::object& filename) {
    errno = error;
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, filename.ptr());
    throw py::error_already_set();
}

}  // namespace netsift_py
