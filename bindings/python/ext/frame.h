// One frame of a capture: its number in the file, capture time, bytes and link type.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace netsift_py {

namespace py = pybind11;

// A capture time as the file gives it: seconds since 1970-01-01 in UTC and the
// microseconds within the second. Frame.time, Frame.to_dict and the Frame's repr all
// show this one value, so they cannot disagree.
struct CaptureTime {
    int64_t seconds = 0;
    uint32_t microseconds = 0;  // 1000000 or more only where the file holds such a fraction

    // A date from year 1 to 9999 (what a datetime holds) and a fraction below one second.
    bool fitsDatetime() const;
};

struct Frame {
    uint64_t number = 0;  // from 1, every frame of the file counted, filtered or not
    CaptureTime time;
    py::bytes data;
    uint32_t originalLength = 0;
    int linkType = 0;  // the pcap LINKTYPE_ number
};

// 2026-12-13T18:39:58.123456Z, the way siftcap writes capture times; a time without a
// calendar date (before year 0, after 9999, or a fraction of a second or more) as
// out-of-range:SECONDS.MICROSECONDS, the numbers as the file gives them.
std::string formatCaptureTime(CaptureTime time);

void bindFrame(py::module_& module);

}  // namespace netsift_py
