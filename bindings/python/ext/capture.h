// Reads one pcap or pcapng capture file frame by frame with libpcap.
#pragma once

#include <pcap/pcap.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "frame.h"

namespace netsift_py {

namespace py = pybind11;

class Capture {
public:
    Capture(const py::object& path, const py::object& filter);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // The next frame the filter passes; nullopt at the end of the file.
    std::optional<Frame> next();
    void close();

    const py::object& filename() const { return filename_; }
    const py::object& filter() const { return filter_; }
    int linkType() const { return linkType_; }
    bool closed() const { return pcap_ == nullptr; }

    enum class Stamps { pcapMicro, pcapNano, pcapng };

private:
    CaptureTime timeOf(const pcap_pkthdr& header) const;

    py::object filename_;  // as the caller gave it (os.fspath)
    std::string shownName_;
    py::object filter_;
    pcap_t* pcap_ = nullptr;
    bpf_program program_{};
    bool filtering_ = false;
    int linkType_ = 0;
    Stamps stamps_ = Stamps::pcapMicro;
    uint64_t number_ = 0;
    std::mutex busy_;  // one reader at a time, the GIL being released while libpcap reads
};

void bindCapture(py::module_& module);

}  // namespace netsift_py
