// Throughput of decodePacket in every mode and of loading the data files.
// Run from the folder that holds PROTOCOL.PTC and SYSTEM.BIN (the build's bin/).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_frames.h"
#include "bench_request.h"
#include "netsift/netsift.h"
#include "netsift/netsift.h"
#include "siftshow/sample_frames.h"

namespace {

// Holds the output buffer and the request that points into it. buffer is declared first so that it
// exists when sampleRequest takes its data(). A copy of a Decoder would still point at the
// original's buffer.
struct Decoder {
    std::vector<uint8_t> buffer = netsift::bench::sampleBuffer();
    DecodeRequest request;

    Decoder(uint8_t mode, uint8_t level) : request(netsift::bench::sampleRequest(buffer, mode, level)) {}
};

// Decodes the same frame with one request on every iteration. lineCount is summed to give lines/s
// beside frames/s, and the "lines" counter shows the line count of the last call.
void decodeLoop(benchmark::State& state, const uint8_t* frame, uint16_t length, uint8_t mode, uint8_t level) {
    Decoder decoder(mode, level);
    decoder.request.frame = frame;
    decoder.request.frameLength = length;
    int64_t lines = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodePacket(&decoder.request));
        lines += decoder.request.lineCount;
        // Makes the library's writes to the buffer count as observed, so that they are not dropped
        // as dead stores.
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(decoder.request.lineCount);
}

void BM_SampleFrame(benchmark::State& state) {
    // Only indexes 0 and 1 are registered below.
    const auto& entry = siftshow::frameTable[state.range(0)];
    decodeLoop(state, entry.frame, entry.length, NETSIFT_MODE_DECODE, NETSIFT_DETAIL_NORMAL);
}
BENCHMARK(BM_SampleFrame)->Arg(0)->Arg(1)->ArgName("frame");

template <std::vector<uint8_t> (*Make)()>
void BM_Decode(benchmark::State& state) {
    // The frame is static, so each instantiation builds it once and reuses it for all three
    // levels.
    static const std::vector<uint8_t> frame = Make();
    decodeLoop(state, frame.data(), static_cast<uint16_t>(frame.size()), NETSIFT_MODE_DECODE, static_cast<uint8_t>(state.range(0)));
}
BENCHMARK_TEMPLATE(BM_Decode, netsift::bench::fullSizeTcpFrame)->Arg(1)->Arg(2)->Arg(4)->ArgName("level");
BENCHMARK_TEMPLATE(BM_Decode, netsift::bench::recordRouteFrame)->Arg(1)->Arg(2)->Arg(4)->ArgName("level");
BENCHMARK_TEMPLATE(BM_Decode, netsift::bench::snapFrame)->Arg(1)->Arg(2)->Arg(4)->ArgName("level");

void BM_Dump(benchmark::State& state) {
    static const std::vector<uint8_t> frame = netsift::bench::fullSizeTcpFrame();
    decodeLoop(state, frame.data(), static_cast<uint16_t>(frame.size()), static_cast<uint8_t>(state.range(0)), NETSIFT_DETAIL_NORMAL);
}
BENCHMARK(BM_Dump)->Arg(NETSIFT_MODE_HEX)->Arg(NETSIFT_MODE_CHARS)->ArgName("mode");

void BM_LoadDataFiles(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration times one full load and release of the data files.
        globalVarsInit();
        globalVarsDestroy();
    }
}
BENCHMARK(BM_LoadDataFiles);

}  // namespace

int main(int argc, char** argv) {
    // The data is loaded once before any benchmark runs, so the decode benchmarks time decoding
    // alone.
    globalVarsInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    globalVarsDestroy();
    return 0;
}
