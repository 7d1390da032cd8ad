// netsift._core: the library's session API and libpcap's capture reading for Python.
#include <pybind11/pybind11.h>

#include <netsift/netsift.h>

#include "capture.h"
#include "decoder.h"
#include "errors.h"
#include "frame.h"
#include "line.h"

namespace py = pybind11;

PYBIND11_MODULE(_core, module) {
    // Signatures are written into the docstrings, so help() shows Python's own spelling
    // (list[Line], bytes-like) instead of the C++ types.
    py::options options;
    options.disable_function_signatures();

    module.doc() = "The compiled part of netsift; import netsift instead.";
    netsift_py::loadErrorClasses();

    netsift_py::bindLine(module);
    netsift_py::bindFrame(module);
    netsift_py::bindDecoder(module);
    netsift_py::bindCapture(module);

    module.def(
        "library_version", [] { return std::string(netsift_version()); },
        "library_version() -> str\n\nThe version of the NetSift library the module runs on.");

    // pcap's numbers for the link types the library decodes.
    module.attr("LINKTYPE_NULL") = int{NETSIFT_LINKTYPE_NULL};
    module.attr("LINKTYPE_ETHERNET") = int{NETSIFT_LINKTYPE_ETHERNET};
    module.attr("LINKTYPE_RAW") = int{NETSIFT_LINKTYPE_RAW};
    module.attr("LINKTYPE_LOOP") = int{NETSIFT_LINKTYPE_LOOP};
    module.attr("LINKTYPE_LINUX_SLL") = int{NETSIFT_LINKTYPE_LINUX_SLL};
    module.attr("LINKTYPE_IPV4") = int{NETSIFT_LINKTYPE_IPV4};
    module.attr("LINKTYPE_IPV6") = int{NETSIFT_LINKTYPE_IPV6};
    module.attr("LINKTYPE_LINUX_SLL2") = int{NETSIFT_LINKTYPE_LINUX_SLL2};

    // The classes introduce themselves as netsift.X, the name users import them by (Line's
    // type name says so already).
    for (const char* name : {"Frame", "Decoder", "Capture"}) module.attr(name).attr("__module__") = "netsift";
    module.attr("read").attr("__module__") = "netsift";
    module.attr("library_version").attr("__module__") = "netsift";
}
