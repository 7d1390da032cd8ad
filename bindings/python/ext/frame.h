// One frame of a capture: its number in the file, capture time, bytes and link type.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace netsift_py {

namespace py = pybind11;

struct Frame {
    uint64_t number = 0;       // from 1, every frame of the file counted, filtered or not
    int64_t seconds = 0;       // capture time in UTC
    int32_t microseconds = 0;
    py::bytes data;
    uint32_t originalLength = 0;
    int linkType = 0;          // the pcap LINKTYPE_ number
};

// 2026-12-13T18:39:58.123456Z, the way siftcap writes capture times.
std::string formatCaptureTime(int64_t seconds, int32_t microseconds);

void bindFrame(py::module_& module);

}  // namespace netsift_py
