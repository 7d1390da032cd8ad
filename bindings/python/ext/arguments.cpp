/*
 * Turns Python argument objects into C++ values. A wrong kind raises TypeError and a number out of
 * range raises ValueError, and each message names the argument.
 */
#include "arguments.h"

#include <cstddef>

namespace netsift_py {

std::string typeName(const py::handle& value) { return Py_TYPE(value.ptr())->tp_name; }

long integerArgument(const char* name, const py::handle& value, long low, long high) {
    // bool is a subclass of int in Python, so without this check True would pass as 1.
    if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr()))
        throw py::type_error(std::string(name) + " must be an int, not " + typeName(value));
    int overflow = 0;
    // A value past long long sets overflow and returns -1 with no exception. A -1 that comes with
    // an exception set is a real failure and is raised again as it is.
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || number < low || number > high)
        throw py::value_error(std::string(name) + " must be from " + std::to_string(low) + " to " + std::to_string(high) +
                              ", not " + (overflow != 0 ? std::string("a number that large") : std::to_string(number)));
    return static_cast<long>(number);
}

bool flagArgument(const char* name, const py::handle& value) {
    // The check compares identity with the two singletons, so 1, 0 or "off" raise TypeError.
    if (value.ptr() == Py_True) return true;
    if (value.ptr() == Py_False) return false;
    throw py::type_error(std::string(name) + " must be True or False, not " + std::string(py::repr(value)));
}

std::string textArgument(const char* name, const py::handle& value) {
    if (!PyUnicode_Check(value.ptr())) throw py::type_error(std::string(name) + " must be a str, not " + typeName(value));
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);  // UnicodeEncodeError for lone surrogates
    if (!text) throw py::error_already_set();
    // Taking the size from Python keeps any embedded NUL in the result; the callers that pass the
    // text on as a C string check for one.
    return std::string(text, static_cast<std::size_t>(size));
}

}  // namespace netsift_py
