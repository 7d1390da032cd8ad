// Checks the values callers pass for settings and options, so that a wrong type raises
// TypeError and a number out of range ValueError, each naming the argument, rather than
// whatever a conversion happens to throw.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace netsift_py {

namespace py = pybind11;

// An int (not a bool) from low to high.
long integerArgument(const char* name, const py::handle& value, long low, long high);

// True or False; no other object stands for one (a "off" would read as true).
bool flagArgument(const char* name, const py::handle& value);

// A str.
std::string textArgument(const char* name, const py::handle& value);

// The type's name as Python shows it, for messages: "float", "str".
std::string typeName(const py::handle& value);

}  // namespace netsift_py
