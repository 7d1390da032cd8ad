// Counts heap allocations around the library's calls: a request allocates nothing, and
// loading keeps nothing allocated beyond the stores.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "siftshow/sample_frames.h"
#include "support/decode_harness.h"

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace {
bool counting = false;
long allocations = 0;
long releases = 0;
}  // namespace

// The test program's own allocator entry points take precedence over the C library's,
// so every allocation of the library's code passes through here.
extern "C" void* malloc(std::size_t size) {
    if (counting) ++allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
    if (counting) ++allocations;
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, std::size_t size) {
    if (counting) ++allocations;
    return __libc_realloc(block, size);
}
extern "C" void free(void* block) {
    if (counting && block) ++releases;
    __libc_free(block);
}

namespace netsift::testing {
namespace {

struct Counter {
    Counter() { allocations = releases = 0; counting = true; }
    ~Counter() { counting = false; }
};

TEST(AllocationTest, TheCounterSeesAllocations) {
    Counter counter;
    auto* block = new std::vector<int>(100);
    delete block;
    EXPECT_EQ(allocations, 2);
    EXPECT_EQ(releases, 2);
}

TEST(AllocationTest, LoadingKeepsOnlyTheStores) {
    long kept;
    {
        Counter counter;
        ASSERT_EQ(globalVarsInit(), 1);
        kept = allocations - releases;
    }
    EXPECT_EQ(kept, 5);  // descriptions, names, field list, parse graph, name extensions
    globalVarsDestroy();
}

TEST(AllocationTest, RequestsAllocateNothingInAnyMode) {
    ASSERT_EQ(globalVarsInit(), 1);
    std::vector<uint8_t> buffer(bufferBytesFor(255, 55));
    std::vector<std::vector<uint8_t>> frames;
    for (const auto& entry : siftshow::frameTable) frames.emplace_back(entry.frame, entry.frame + entry.length);
    // The frames that the parse graph goes on with: tags, IPv6, ICMPv6, options.
    struct Named {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Named graphFrames[] = {
#include "tests/golden/graph_frames.inc"
    };
    for (const auto& frame : graphFrames) frames.push_back(frame.bytes);
    frames.emplace_back(1514, 0x5A);

    auto decodeAll = [&] {
        for (const auto& frame : frames) {
            for (uint8_t mode : {0, 1, 2}) {
                for (uint8_t level : {1, 2, 4}) {
                    DecodeRequest request = sampleRequest(frame, buffer);
                    request.mode = mode;
                    request.detailLevel = level;
                    ASSERT_EQ(decodePacket(&request), 1);
                }
            }
        }
    };
    decodeAll();  // lets the C library settle what it caches once per process (time zone)
    {
        Counter counter;
        decodeAll();
        EXPECT_EQ(allocations, 0);
    }

    // The summary is served by sessions only; opening one allocates, its requests do not.
    netsift_session* session = netsift_open(".", nullptr);
    ASSERT_NE(session, nullptr);
    auto summarizeAll = [&] {
        for (const auto& frame : frames) {
            DecodeRequest request = sampleRequest(frame, buffer);
            request.mode = NETSIFT_MODE_SUMMARY;
            ASSERT_EQ(netsift_decode(session, &request), 1);
            ASSERT_EQ(request.lineCount, 1);
            ASSERT_EQ(netsift_decode_link(session, &request, NETSIFT_LINKTYPE_RAW), 1);
        }
    };
    summarizeAll();
    {
        Counter counter;
        summarizeAll();
        EXPECT_EQ(allocations, 0);
    }
    netsift_close(session);
    globalVarsDestroy();
}

}  // namespace
}  // namespace netsift::testing
