#include "capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>

#include "arguments.h"
#include "errors.h"

namespace netsift_py {

namespace {

// pcap_datalink() gives the DLT_ value; a few differ from the LINKTYPE_ number the file
// holds (and the library takes), raw IP first of all.
int linkTypeOf(int dlt) {
    switch (dlt) {
#ifdef DLT_ATM_RFC1483
        case DLT_ATM_RFC1483: return 100;
#endif
        case DLT_RAW: return 101;
#ifdef DLT_SLIP_BSDOS
        case DLT_SLIP_BSDOS: return 102;
#endif
#ifdef DLT_PPP_BSDOS
        case DLT_PPP_BSDOS: return 103;
#endif
        default: return dlt;
    }
}

// How the file stamps its frames, from its first four bytes: pcapng's Section Header
// Block type, or a pcap magic number (either byte order) that names the fraction's unit.
Capture::Stamps stampsOf(int descriptor) {
    unsigned char magic[4] = {};
    if (pread(descriptor, magic, sizeof magic, 0) != static_cast<ssize_t>(sizeof magic)) return Capture::Stamps::pcapMicro;
    const uint32_t little = magic[0] | magic[1] << 8 | magic[2] << 16 | static_cast<uint32_t>(magic[3]) << 24;
    const uint32_t big = magic[3] | magic[2] << 8 | magic[1] << 16 | static_cast<uint32_t>(magic[0]) << 24;
    if (little == 0x0A0D0D0A) return Capture::Stamps::pcapng;
    if (little == 0xA1B23C4D || big == 0xA1B23C4D) return Capture::Stamps::pcapNano;
    return Capture::Stamps::pcapMicro;  // or no capture, which libpcap then says
}

}  // namespace

Capture::Capture(const py::object& path, const py::object& filter) : filter_(filter) {
    py::module_ os = py::module_::import("os");
    filename_ = os.attr("fspath")(path);
    shownName_ = py::str(os.attr("fsdecode")(filename_)).cast<std::string>();
    const std::string encoded = py::bytes(os.attr("fsencode")(filename_));
    if (encoded.find('\0') != std::string::npos) throw py::value_error("the capture's name holds a NUL character");
    std::string filterText;
    if (!filter.is_none()) {
        filterText = textArgument("filter", filter);
        if (filterText.find('\0') != std::string::npos) throw py::value_error("the filter holds a NUL character");
    }

    std::FILE* file = nullptr;
    int openError = 0;
    bool isFolder = false;
    char errorText[PCAP_ERRBUF_SIZE] = "";
    {
        py::gil_scoped_release unlocked;
        file = std::fopen(encoded.c_str(), "rb");
        if (!file) {
            openError = errno;
        } else {
            struct stat info {};
            isFolder = fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
            if (isFolder) {
                std::fclose(file);
            } else {
                // A pcap file is read in its own unit, so libpcap hands its fraction over
                // unscaled; pcapng stamps are 64-bit counts libpcap turns into microseconds.
                stamps_ = stampsOf(fileno(file));
                const int precision = stamps_ == Stamps::pcapNano ? PCAP_TSTAMP_PRECISION_NANO : PCAP_TSTAMP_PRECISION_MICRO;
                // libpcap takes the stream over only when it recognises the file.
                pcap_ = pcap_fopen_offline_with_tstamp_precision(file, precision, errorText);
                if (!pcap_) std::fclose(file);
            }
        }
    }
    if (openError) raiseOsError(openError, filename_);
    if (isFolder) raiseOsError(EISDIR, filename_);
    if (!pcap_) raiseCaptureError(shownName_ + ": not a pcap or pcapng capture: " + errorText, filename_, std::nullopt);

    linkType_ = linkTypeOf(pcap_datalink(pcap_));
    if (!filter.is_none()) {
        // Filtering here rather than in libpcap keeps every frame's number its place in the file.
        if (pcap_compile(pcap_, &program_, filterText.c_str(), 1, PCAP_NETMASK_UNKNOWN) != 0) {
            const std::string reason = pcap_geterr(pcap_);
            close();
            raiseFilterError(shownName_ + ": bad filter \"" + filterText + "\": " + reason, filename_);
        }
        filtering_ = true;
    }
}

Capture::~Capture() {
    if (filtering_) pcap_freecode(&program_);
    if (pcap_) pcap_close(pcap_);
}

void Capture::close() {
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> hold(busy_);
    if (filtering_) pcap_freecode(&program_);
    filtering_ = false;
    if (pcap_) pcap_close(pcap_);
    pcap_ = nullptr;
}

CaptureTime Capture::timeOf(const pcap_pkthdr& header) const {
    if (stamps_ == Stamps::pcapng) {
        return {static_cast<int64_t>(header.ts.tv_sec), static_cast<uint32_t>(header.ts.tv_usec)};
    }
    // A pcap record's seconds and fraction are unsigned 32-bit fields (the seconds reach
    // 2106-02-07T06:28:15Z), which libpcap widens as signed ones: cutting them back to 32
    // bits gives the record's own numbers.
    const auto seconds = static_cast<uint32_t>(header.ts.tv_sec);
    const auto fraction = static_cast<uint32_t>(header.ts.tv_usec);
    return {seconds, stamps_ == Stamps::pcapNano ? fraction / 1000 : fraction};
}

std::optional<Frame> Capture::next() {
    std::unique_lock<std::mutex> hold(busy_, std::defer_lock);
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    int result = PCAP_ERROR_BREAK;
    {
        py::gil_scoped_release unlocked;
        hold.lock();
        while (pcap_) {
            result = pcap_next_ex(pcap_, &header, &data);
            if (result != 1) break;
            ++number_;
            if (!filtering_ || pcap_offline_filter(&program_, header, data) != 0) break;
        }
    }
    if (!pcap_) return std::nullopt;
    if (result == PCAP_ERROR_BREAK) {  // the end of the file
        hold.unlock();
        close();
        return std::nullopt;
    }
    if (result != 1) {
        const std::string reason = pcap_geterr(pcap_);
        const uint64_t broken = number_ + 1;
        hold.unlock();
        close();  // the frames after a fault cannot be trusted; the iteration ends here
        raiseCaptureError(shownName_ + ": frame " + std::to_string(broken) + ": cut or corrupt: " + reason, filename_,
                          broken);
    }
    Frame frame;
    frame.number = number_;
    frame.time = timeOf(*header);
    frame.data = py::bytes(reinterpret_cast<const char*>(data), header->caplen);
    frame.originalLength = header->len;
    frame.linkType = linkType_;
    return frame;
}

void bindCapture(py::module_& module) {
    py::class_<Capture>(module, "Capture",
                        "An open capture file; iterate over it for its Frames (see netsift.read).\n"
                        "\n"
                        "It closes itself at the end of the file and after a fault, and on\n"
                        "close() or leaving a with block.")
        .def("__iter__", [](py::object self) { return self; }, "__iter__() -> Capture")
        .def("__next__",
             [](Capture& capture) {
                 std::optional<Frame> frame = capture.next();
                 if (!frame) throw py::stop_iteration();
                 return std::move(*frame);
             },
             "__next__() -> Frame\n\nThe next frame the filter passes.")
        .def("close", &Capture::close, "close() -> None\n\nCloses the file; iteration ends.")
        .def("__enter__", [](py::object self) { return self; }, "__enter__() -> Capture")
        .def("__exit__", [](Capture& capture, const py::args&) { capture.close(); },
             "__exit__(*exc_info) -> None\n\nCloses the file.")
        .def_property_readonly("filename", &Capture::filename, "The file's name as given.")
        .def_property_readonly("filter", &Capture::filter, "The filter expression, or None.")
        .def_property_readonly("link_type", &Capture::linkType, "The capture's link type as a LINKTYPE_ number.")
        .def_property_readonly("closed", &Capture::closed, "True once the file is closed.")
        .def("__repr__", [](const Capture& capture) {
            return "<Capture " + std::string(py::repr(capture.filename())) + ", link type " +
                   std::to_string(capture.linkType()) + (capture.closed() ? ", closed>" : ">");
        });

    module.def(
        "read", [](const py::object& path, const py::object& filter) { return std::make_unique<Capture>(path, filter); },
        py::arg("path"), py::arg("filter") = py::none(),
        "read(path, filter=None) -> Capture\n"
        "\n"
        "Opens a pcap or pcapng capture; iterating over the result gives its frames.\n"
        "filter is a BPF expression as tcpdump takes it (\"tcp port 25\"); the frames it\n"
        "leaves out are not given, but they are counted in Frame.number.\n"
        "\n"
        "Raises OSError (FileNotFoundError, IsADirectoryError, PermissionError) when\n"
        "the file cannot be opened, CaptureError when it is not a capture, FilterError\n"
        "for a filter libpcap rejects; a file cut or corrupt after its header raises\n"
        "CaptureError during the iteration, after every frame before the fault.");
}

}  // namespace netsift_py
