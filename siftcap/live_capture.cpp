#include "siftcap/live_capture.h"

#include <pcap/pcap.h>

#include <unistd.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "siftcap/exit_codes.h"
#include "siftcap/link_types.h"

namespace siftcap {

namespace {

constexpr int kSnapLength = 262144;  // whole frames, jumbo frames included
constexpr int kReadTimeoutMs = 100;  // how soon an interrupt is noticed on a quiet line
constexpr int kBatchBufferKiB = 16384;  // the kernel buffer when the output is no terminal
constexpr long kFlushIntervalMs = 200;  // the most a file or a pipe lags behind the capture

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

// The interface's own link type when siftcap can decode it, else the first decodable one
// among those the interface also offers; when there is none, its own, whose frames are
// shown as data.
int chooseLinkType(pcap_t* capture) {
    const int own = pcap_datalink(capture);
    if (canDecodeLinkType(own)) return own;
    int* offered = nullptr;
    const int count = pcap_list_datalinks(capture, &offered);
    int chosen = own;
    for (int i = 0; i < count && chosen == own; ++i)
        if (canDecodeLinkType(offered[i]) && pcap_set_datalink(capture, offered[i]) == 0) chosen = offered[i];
    if (count > 0) pcap_free_datalinks(offered);
    return chosen;
}

// Frames lost in a live capture are lost without a trace unless someone says so: the
// counts, on standard error, whenever a capture ends.
void reportStatistics(RunState& state, pcap_t* capture, const char* interface, uint64_t captured) {
    std::fflush(stdout);
    clearProgress(state.progress);
    std::fprintf(stderr, "siftcap: %" PRIu64 " frames captured\n", captured);
    pcap_stat counts{};
    if (pcap_stats(capture, &counts) == 0) {
        std::fprintf(stderr, "siftcap: %u frames received by filter\n", counts.ps_recv);
        std::fprintf(stderr, "siftcap: %u frames dropped by kernel\n", counts.ps_drop);
        if (counts.ps_ifdrop != 0) std::fprintf(stderr, "siftcap: %u frames dropped by interface\n", counts.ps_ifdrop);
    } else {
        std::fprintf(stderr, "siftcap: %s: no capture statistics: %s\n", interface, pcap_geterr(capture));
    }
    std::fflush(stderr);
}

long millisSince(const timespec& earlier) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - earlier.tv_sec) * 1000L + (now.tv_nsec - earlier.tv_nsec) / 1'000'000L;
}

}  // namespace

void captureLive(RunState& state) {
    const Options& options = *state.options;
    const char* interface = options.interface.c_str();
    char errorText[PCAP_ERRBUF_SIZE] = "";
    pcap_t* capture = pcap_create(interface, errorText);
    if (!capture) {
        reportFault(state, kExitLiveFailed, "%s: cannot capture: %s", interface, errorText);
        return;
    }
    // On a terminal someone watches each frame come, so each is handed over at once. Into
    // a file or a pipe the kernel delivers in blocks and a large buffer rides out bursts
    // that arrive faster than frames are decoded.
    const bool toTerminal = isatty(STDOUT_FILENO);
    pcap_set_snaplen(capture, kSnapLength);
    pcap_set_promisc(capture, options.promiscuous ? 1 : 0);
    pcap_set_timeout(capture, kReadTimeoutMs);
    pcap_set_immediate_mode(capture, toTerminal ? 1 : 0);
    if (options.bufferSizeKiB)
        pcap_set_buffer_size(capture, static_cast<int>(*options.bufferSizeKiB * 1024));
    else if (!toTerminal)
        pcap_set_buffer_size(capture, kBatchBufferKiB * 1024);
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

    const int linkType = chooseLinkType(capture);
    if (!applyFilter(state, capture, interface)) {
        pcap_close(capture);
        return;
    }

    state.linkType = captureLinkType(linkType);
    liveCapture = capture;
    catchInterrupts();
    uint64_t number = 0;
    uint64_t bytes = 0;
    timespec lastFlush{};
    clock_gettime(CLOCK_MONOTONIC, &lastFlush);
    while (!interrupted) {
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        const int result = pcap_next_ex(capture, &header, &data);
        if (result == 0) {  // the line is quiet: what is decoded goes out now
            std::fflush(stdout);
            clock_gettime(CLOCK_MONOTONIC, &lastFlush);
            continue;
        }
        if (result == PCAP_ERROR_BREAK) break;
        if (result != 1) {
            reportFault(state, kExitLiveFailed, "%s: capture failed: %s", interface, pcap_geterr(capture));
            break;
        }
        ++number;
        bytes += header->caplen;
        if (progressDue(state.progress)) showProgress(state.progress, interface, number, bytes, 0, 0);
        FrameInfo frame;
        frame.number = number;
        frame.time = {static_cast<int64_t>(header->ts.tv_sec), static_cast<uint32_t>(header->ts.tv_usec), false};
        frame.capturedLength = header->caplen;
        frame.originalLength = header->len;
        if (handleFrame(state, frame, data, interface) == FrameVerdict::kStop) break;
        // A write per frame would slow a busy capture down to the point of losing frames,
        // so a file or a pipe gets the output in blocks, but never more than a moment late.
        if (toTerminal || millisSince(lastFlush) >= kFlushIntervalMs) {
            std::fflush(stdout);
            clock_gettime(CLOCK_MONOTONIC, &lastFlush);
        }
    }
    liveCapture = nullptr;
    reportStatistics(state, capture, interface, number);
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
