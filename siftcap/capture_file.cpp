#include "siftcap/capture_file.h"

#include <pcap/pcap.h>
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "siftcap/exit_codes.h"
#include "siftcap/link_types.h"

namespace siftcap {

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

    char errorText[PCAP_ERRBUF_SIZE] = "";
    // libpcap takes the stream over only when it recognises the file.
    pcap_t* capture = pcap_fopen_offline_with_tstamp_precision(file, PCAP_TSTAMP_PRECISION_MICRO, errorText);
    if (!capture) {
        if (!isStdin) std::fclose(file);
        reportFault(state, kExitNotCapture, "%s: not a pcap or pcapng capture: %s", label, errorText);
        return;
    }

    state.linkType = captureLinkType(pcap_datalink(capture));

    // Filtering here rather than in libpcap keeps every frame's number its place in the file.
    bpf_program program{};
    bool filtering = false;
    if (state.options->filter) {
        if (pcap_compile(capture, &program, state.options->filter->c_str(), 1, PCAP_NETMASK_UNKNOWN) != 0) {
            reportFault(state, kExitUsage, "%s: bad filter \"%s\": %s", label, state.options->filter->c_str(),
                        pcap_geterr(capture));
            state.stop = true;
            pcap_close(capture);
            return;
        }
        filtering = true;
    }

    const std::string jsonName = state.severalInputs ? name : std::string{};
    uint64_t number = 0;
    uint64_t bytes = 0;
    for (;;) {
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        const int result = pcap_next_ex(capture, &header, &data);
        if (result == PCAP_ERROR_BREAK) break;  // the end of the file
        if (result != 1) {
            finishInput(state);  // the frames before the fault come out before its report
            reportFault(state, kExitBrokenCapture, "%s: frame %" PRIu64 ": cut or corrupt: %s", label, number + 1,
                        pcap_geterr(capture));
            break;
        }
        ++number;
        bytes += header->caplen;
        if (progressDue(state.progress)) {
            const long position = std::ftell(file);
            showProgress(state.progress, shownName, number, bytes, position < 0 ? 0 : static_cast<uint64_t>(position),
                         fileSize);
        }
        if (filtering && pcap_offline_filter(&program, header, data) == 0) continue;

        FrameInfo frame;
        frame.file = jsonName;
        frame.number = number;
        frame.time = header->ts;
        frame.capturedLength = header->caplen;
        frame.originalLength = header->len;
        if (handleFrame(state, frame, data, shownName) == FrameVerdict::kStop) break;
    }
    finishInput(state);
    if (filtering) pcap_freecode(&program);
    pcap_close(capture);
}

}  // namespace siftcap
