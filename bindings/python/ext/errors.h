// The package's exception classes live in netsift/_errors.py (readable, documented there);
// the extension raises them through these helpers.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

namespace netsift_py {

namespace py = pybind11;

// Looks the classes up once, when the module is imported.
void loadErrorClasses();

// Each sets the Python error and throws py::error_already_set.
[[noreturn]] void raiseDataError(const std::string& message);
[[noreturn]] void raiseDecodeError(const std::string& message);
[[noreturn]] void raiseFilterError(const std::string& message, const py::object& filename);
[[noreturn]] void raiseCaptureError(const std::string& message, const py::object& filename,
                                    std::optional<uint64_t> frame);
// An OSError of the right subclass (FileNotFoundError, IsADirectoryError, ...) for errno.
[[noreturn]] void raiseOsError(int error, const py::object& filename);

}  // namespace netsift_py
