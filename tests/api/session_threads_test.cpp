// Decodes on several threads at once: sessions side by side (sharing one folder's loaded
// files), and callers of the fixed export, which are served one after the other. Every
// output must equal the single-threaded one.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "golden_frames.h"
#include "netsift/netsift.h"
#include "support/decode_harness.h"

namespace netsift::testing {
namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 3;

// Every golden case in every mode (the fixed export gives no line for the summary), as the
// texts and positions of its lines.
using Outputs = std::vector<std::vector<StoredLine>>;

template <typename Decode>
Outputs decodeAll(Decode decode) {
    Outputs outputs;
    for (const GoldenCase& golden : goldenCases()) {
        for (uint8_t mode : {NETSIFT_MODE_DECODE, NETSIFT_MODE_HEX, NETSIFT_MODE_CHARS, NETSIFT_MODE_SUMMARY}) {
            std::vector<uint8_t> buffer;
            DecodeRequest request = goldenRequest(golden, buffer);
            request.mode = mode;
            if (decode(&request) != 1) return {};
            outputs.push_back(storedLines(request));
        }
    }
    return outputs;
}

bool same(const Outputs& a, const Outputs& b) { return a == b; }

// Runs kRounds of every case on kThreads threads and checks every round against reference.
template <typename MakeDecoder>
void runThreads(const Outputs& reference, MakeDecoder makeDecoder) {
    std::vector<std::vector<bool>> matched(kThreads, std::vector<bool>(kRounds, false));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto decode = makeDecoder();
            for (int round = 0; round < kRounds; ++round) matched[t][round] = same(decodeAll(decode), reference);
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int round = 0; round < kRounds; ++round) EXPECT_TRUE(matched[t][round]) << "thread " << t << " round " << round;
}

TEST(SessionThreads, FourSessionsOnFourThreadsDecodeAsOneThreadDoes) {
    netsift_session* alone = netsift_open(".", nullptr);
    ASSERT_NE(alone, nullptr);
    const Outputs reference = decodeAll([&](DecodeRequest* r) { return netsift_decode(alone, r); });
    ASSERT_FALSE(reference.empty());

    std::vector<netsift_session*> sessions(kThreads, nullptr);
    int next = 0;
    for (auto& session : sessions) ASSERT_NE(session = netsift_open(".", nullptr), nullptr);
    runThreads(reference, [&] {
        netsift_session* own = sessions[__atomic_fetch_add(&next, 1, __ATOMIC_SEQ_CST)];
        return [own](DecodeRequest* r) { return netsift_decode(own, r); };
    });
    for (auto* session : sessions) netsift_close(session);
    netsift_close(alone);
}

TEST(SessionThreads, ConcurrentCallersOfDecodePacketAreServedOneAfterTheOther) {
    MessageBoxCapture quiet;
    ASSERT_EQ(globalVarsInit(), 1);
    const Outputs reference = decodeAll([](DecodeRequest* r) { return decodePacket(r); });
    ASSERT_FALSE(reference.empty());
    runThreads(reference, [] { return [](DecodeRequest* r) { return decodePacket(r); }; });
    globalVarsDestroy();
}

}  // namespace
}  // namespace netsift::testing
