#include "siftcap/live_capture.h"

#include <pcap/pcap.h>

#include <csignal>
#include <cstdio>

#include "siftcap/exit_codes.h"

namespace siftcap {

namespace {

constexpr int kSnapLength = 262144;  // whole frames, jumbo frames included
constexpr int kReadTimeoutMs = 100;  // how soon an interrupt is noticed on a quiet line

volatile std::sig_atomic_t interrupted = 0;
pcap_t* liveCapture = nullptr;

extern "C" void onInterrupt(int) {
    interrupted = 1;
    if (liveCapture) pcap_breakloop(liveCapture);
}

void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked read returns and the loop sees the flag
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool applyFilter(RunState& state, pcap_t* capture, const char* interface) {
    if (!state.options->filter) return true;
    bpf_u_int32 network = 0;
    bpf_u_int32 netmask = PCAP_NETMASK_UNKNOWN;
    char errorText[PCAP_ERRBUF_SIZE];
    if (pcap_lookupnet(interface, &network, &netmask, errorText) != 0) netmask = PCAP_NETMASK_UNKNOWN;
    bpf_program program{};
    const char* expression = state.options->filter->c_str();
    if (pcap_compile(capture, &program, expression, 1, netmask) != 0) {
        reportFault(state, kExitUsage, "%s: bad filter \"%s\": %s", interface, expression, pcap_geterr(capture));
        return false;
    }
    const bool set = pcap_setfilter(capture, &program) == 0;
    if (!set) reportFault(state, kExitLiveFailed, "%s: cannot set the filter: %s", interface, pcap_geterr(capture));
    pcap_freecode(&program);
    return set;
}

}  // namespace

void captureLive(RunState& state) {
    const char* interface = state.options->interface.c_str();
    char errorText[PCAP_ERRBUF_SIZE] = "";
    pcap_t* capture = pcap_create(interface, errorText);
    if (!capture) {
        reportFault(state, kExitLiveFailed, "%s: cannot capture: %s", interface, errorText);
        return;
    }
    pcap_set_snaplen(capture, kSnapLength);
    pcap_set_promisc(capture, state.options->promiscuous ? 1 : 0);
    pcap_set_timeout(capture, kReadTimeoutMs);
    pcap_set_immediate_mode(capture, 1);
    const int activation = pcap_activate(capture);
    if (activation < 0) {
        const char* detail = pcap_geterr(capture);
        reportFault(state, kExitLiveFailed, "%s: cannot capture: %s%s%s", interface, pcap_statustostr(activation),
                    detail && *detail ? ": " : "", detail ? detail : "");
        pcap_close(capture);
        return;
    }
    if (activation > 0)
        std::fprintf(stderr, "siftcap: %s: warning: %s: %s\n", interface, pcap_statustostr(activation),
                     pcap_geterr(capture));
    if (!applyFilter(state, capture, interface)) {
        pcap_close(capture);
        return;
    }

    const int linkType = pcap_datalink(capture);
    const bool ethernet = linkType == DLT_EN10MB;
    if (!ethernet) reportLinkType(state, interface, linkType);

    liveCapture = capture;
    catchInterrupts();
    state.flushEveryFrame = true;
    uint64_t number = 0;
    uint64_t bytes = 0;
    while (!interrupted) {
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        const int result = pcap_next_ex(capture, &header, &data);
        if (result == 0) continue;  // read timeout
        if (result == PCAP_ERROR_BREAK) break;
        if (result != 1) {
            reportFault(state, kExitLiveFailed, "%s: capture failed: %s", interface, pcap_geterr(capture));
            break;
        }
        ++number;
        bytes += header->caplen;
        if (progressDue(state.progress)) showProgress(state.progress, interface, number, bytes, 0, 0);
        if (!ethernet) {
            ++state.skippedLinkType;
            continue;
        }
        FrameInfo frame;
        frame.number = number;
        frame.time = header->ts;
        frame.capturedLength = header->caplen;
        frame.originalLength = header->len;
        if (handleFrame(state, frame, data, interface) == FrameVerdict::kStop) break;
    }
    liveCapture = nullptr;
    pcap_close(capture);
}

int listInterfaces() {
    char errorText[PCAP_ERRBUF_SIZE] = "";
    pcap_if_t* interfaces = nullptr;
    if (pcap_findalldevs(&interfaces, errorText) != 0) {
        std::fprintf(stderr, "siftcap: cannot list the interfaces: %s\n", errorText);
        return kExitLiveFailed;
    }
    int index = 0;
    for (const pcap_if_t* entry = interfaces; entry; entry = entry->next) {
        std::printf("%d.%s", ++index, entry->name);
        if (entry->description) std::printf(" (%s)", entry->description);
        if (entry->flags & PCAP_IF_LOOPBACK) std::fputs(" [Loopback]", stdout);
        std::fputc('\n', stdout);
    }
    pcap_freealldevs(interfaces);
    if (index == 0) std::fputs("siftcap: no interface to capture on (capturing usually needs root)\n", stderr);
    return std::fflush(stdout) == 0 ? kExitOk : kExitOutputFailed;
}

}  // namespace siftcap
