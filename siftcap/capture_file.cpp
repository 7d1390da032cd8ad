#include "siftcap/capture_file.h"

#include <pcap/pcap.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "capture/byte_source.h"
#include "capture/capture_reader.h"
#include "siftcap/exit_codes.h"
#include "siftcap/link_types.h"

namespace siftcap {

namespace {

using netsift::capture::CapturedFrame;
using netsift::capture::CaptureFormat;
using netsift::capture::CaptureReader;

// One link type of the input: a pcapng file may mix them, and each has its own filter
// program, since BPF reads the link header.
struct InputLink {
    int dlt = 0;
    int libraryLinkType = 0;  // the library decodes what it describes and shows the rest as data
    pcap_t* filterHandle = nullptr;  // a handle without a capture, for compiling the filter
    bpf_program program{};
    bool filterDoesNotApply = false;  // a later interface's link type the filter cannot read
};

class InputLinks {
public:
    explicit InputLinks(RunState& state, const std::string& input) : state_(state), input_(input) {}
    InputLinks(const InputLinks&) = delete;
    InputLinks& operator=(const InputLinks&) = delete;
    ~InputLinks() {
        for (InputLink& link : links_) {
            if (!link.filterHandle) continue;
            pcap_freecode(&link.program);
            pcap_close(link.filterHandle);
        }
    }

    // The link of a file's link type number; null when the filter does not compile for it
    // (said, and the run stopped).
    InputLink* find(uint32_t linkType) {
        const int dlt = dltOfFileLinkType(static_cast<int>(linkType));
        for (InputLink& link : links_)
            if (link.dlt == dlt) return &link;
        InputLink& link = links_.emplace_back();
        link.dlt = dlt;
        link.libraryLinkType = captureLinkType(dlt);
        if (!state_.options->filter) return &link;
        const char* filter = state_.options->filter->c_str();
        link.filterHandle = pcap_open_dead(dlt, static_cast<int>(netsift::capture::kLargestFrame));
        if (!link.filterHandle || pcap_compile(link.filterHandle, &link.program, filter, 1, PCAP_NETMASK_UNKNOWN) != 0) {
            const std::string why = link.filterHandle ? pcap_geterr(link.filterHandle) : "no memory";
            if (link.filterHandle) pcap_close(link.filterHandle);
            link.filterHandle = nullptr;
            if (links_.size() > 1) {
                // The input's first link type took the filter: one that a later interface
                // brings and the filter cannot read passes none of its frames, as it would
                // in a file of its own, and the run goes on.
                link.filterDoesNotApply = true;
                std::fflush(stdout);
                std::fprintf(stderr, "siftcap: %s: filter \"%s\" does not apply to link type %d: %s; its frames are left out\n",
                             input_.c_str(), filter, link.libraryLinkType, why.c_str());
                return &link;
            }
            reportFault(state_, kExitUsage, "%s: bad filter \"%s\": %s", input_.c_str(), filter, why.c_str());
            state_.stop = true;
            return nullptr;
        }
        return &link;
    }

private:
    RunState& state_;
    const std::string& input_;
    std::vector<InputLink> links_;
};

bool passesFilter(const InputLink& link, const CapturedFrame& frame) {
    if (link.filterDoesNotApply) return false;
    if (!link.filterHandle) return true;
    pcap_pkthdr header{};  // BPF reads the lengths and the bytes, not the time
    header.caplen = static_cast<bpf_u_int32>(frame.data.size());
    header.len = frame.originalLength;
    return pcap_offline_filter(&link.program, &header, frame.data.data()) != 0;
}

}  // namespace

void readCaptureFile(RunState& state, const std::string& name) {
    const bool isStdin = name == "-";
    const std::string shownName = isStdin ? "standard input" : name;
    const char* label = shownName.c_str();
    state.inputNamed = false;

    std::FILE* file = isStdin ? stdin : std::fopen(name.c_str(), "rb");
    if (!file) {
        reportFault(state, kExitCannotOpen, "%s: cannot open: %s", label, std::strerror(errno));
        return;
    }
    struct stat info {};
    uint64_t fileSize = 0;
    if (fstat(fileno(file), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            reportFault(state, kExitCannotOpen, "%s: cannot open: is a folder", label);
            if (!isStdin) std::fclose(file);
            return;
        }
        if (S_ISREG(info.st_mode)) fileSize = static_cast<uint64_t>(info.st_size);
    }

    netsift::capture::StreamSource source(file);
    CaptureReader reader(source);
    if (reader.format() == CaptureFormat::kNone) {
        if (!isStdin) std::fclose(file);
        reportFault(state, kExitNotCapture, "%s: %s", label, reader.fault().c_str());
        return;
    }

    // The file's (or first interface's) link type is told, and its filter compiled, before
    // any frame: a bad filter stops the run with nothing printed.
    InputLinks links(state, shownName);
    if (!links.find(reader.firstLinkType())) {
        if (!isStdin) std::fclose(file);
        return;
    }

    const std::string jsonName = state.severalInputs ? name : std::string{};
    uint64_t number = 0;
    uint64_t bytes = 0;
    CapturedFrame captured;
    while (reader.next(captured)) {
        ++number;
        bytes += captured.data.size();
        if (progressDue(state.progress))
            showProgress(state.progress, shownName, number, bytes, source.position(), fileSize);
        const InputLink* link = links.find(captured.linkType);
        if (!link) break;
        if (!passesFilter(*link, captured)) continue;

        FrameInfo frame;
        frame.file = jsonName;
        frame.number = number;
        frame.time = captured.time;
        frame.capturedLength = static_cast<uint32_t>(captured.data.size());
        frame.originalLength = captured.originalLength;
        state.linkType = link->libraryLinkType;
        if (handleFrame(state, frame, captured.data.data(), shownName) == FrameVerdict::kStop) break;
    }
    finishInput(state);  // the frames before a fault come out before its report
    if (!reader.fault().empty()) reportFault(state, kExitBrokenCapture, "%s: %s", label, reader.fault().c_str());
    if (!isStdin) std::fclose(file);
}

}  // namespace siftcap
