// A fixed amount of decoding for instruction-count profiles (valgrind --tool=callgrind):
// decodePacket with the sample program's request over the sample program's frames.
// Usage: netsift_profile [FRAME_INDEX|all] [CALLS]   (run from the folder with the data files,
// which the library reads as it loads)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_request.h"
#include "netsift/netsift.h"
#include "siftshow/sample_frames.h"

int main(int argc, char** argv) {
    const bool all = argc < 2 || std::strcmp(argv[1], "all") == 0;
    const int only = all ? -1 : std::atoi(argv[1]);
    const long calls = argc > 2 ? std::atol(argv[2]) : 1000;

    std::vector<uint8_t> buffer = netsift::bench::sampleBuffer();
    DecodeRequest request = netsift::bench::sampleRequest(buffer, NETSIFT_MODE_DECODE, NETSIFT_DETAIL_NORMAL);

    long lines = 0;
    for (long call = 0; call < calls; ++call) {
        for (int i = 0; i < 2; ++i) {
            if (!all && i != only) continue;
            request.frame = siftshow::frameTable[i].frame;
            request.frameLength = siftshow::frameTable[i].length;
            decodePacket(&request);
            lines += request.lineCount;
        }
    }
    std::printf("%ld calls, %ld lines\n", calls, lines);
    return 0;
}
