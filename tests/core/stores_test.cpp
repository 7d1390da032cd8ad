// Allocation of the stores at load, their failure path and a second release.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "api/process_state.h"
#include "support/decode_harness.h"

namespace netsift::testing {
namespace {

// Counts countingAllocate calls since the last reset. The call whose number equals failAt returns
// null; a failAt of 0 never matches, because the count is at least 1 after the increment.
int allocations = 0;
int failAt = 0;
// Every block handed to recordingFree, in call order, null blocks included, so tests can count the
// releases.
std::vector<void*> freed;

void* countingAllocate(std::size_t size) {
    ++allocations;
    return allocations == failAt ? nullptr : std::malloc(size);
}
void recordingFree(void* block) {
    freed.push_back(block);
    std::free(block);
}

class StoresTest : public ::testing::Test {
protected:
    // The counters are reset before the hooks are installed, so each test counts only its own
    // allocations.
    void SetUp() override {
        allocations = 0;
        failAt = 0;
        freed.clear();
        setStoreAllocator(countingAllocate, recordingFree);
    }
    // The stores are released while the recording hooks are still installed; the hooks are removed
    // afterwards so that later tests do not use them.
    void TearDown() override {
        globalVarsDestroy();
        setStoreAllocator(nullptr, nullptr);
    }
};

// The three stores, then the parse graph's own and the name extension tables'.
TEST_F(StoresTest, InitAllocatesTheStoresAndDestroyForgetsThem) {
    ASSERT_EQ(globalVarsInit(), 1);
    EXPECT_EQ(allocations, 5);
    EXPECT_NE(processState().data.descriptionBuffer, nullptr);
    EXPECT_NE(processState().data.nameBuffer, nullptr);
    EXPECT_NE(processState().fieldListBuffer, nullptr);
    EXPECT_NE(processState().data.graphBuffer, nullptr);
    EXPECT_NE(processState().data.nameExtensionBuffer, nullptr);
    EXPECT_EQ(globalVarsDestroy(), 1);
    EXPECT_EQ(freed.size(), 5u);
    EXPECT_EQ(globalVarsDestroy(), 1);  // a second release frees nothing again
    EXPECT_EQ(freed.size(), 5u);
    EXPECT_EQ(processState().data.nameExtensionBuffer, nullptr);
    EXPECT_FALSE(processState().data.nameExtensions.loaded);
    EXPECT_EQ(processState().data.descriptionBuffer, nullptr);
    EXPECT_EQ(processState().data.graphBuffer, nullptr);
    EXPECT_EQ(processState().data.graph.states, nullptr);
}

// A failing value of 1, 2 or 3 makes one of the first three allocations return null. freed then
// holds failing - 1 blocks, as many as were taken before the failure.
TEST_F(StoresTest, FailedAllocationFreesWhatWasTakenAndRefusesRequests) {
    for (int failing : {1, 2, 3}) {
        allocations = 0;
        freed.clear();
        failAt = failing;
        EXPECT_EQ(globalVarsInit(), 0) << failing;
        EXPECT_EQ(freed.size(), static_cast<std::size_t>(failing - 1)) << failing;
        EXPECT_EQ(processState().data.descriptionBuffer, nullptr);
        EXPECT_EQ(processState().data.nameBuffer, nullptr);
        EXPECT_EQ(processState().fieldListBuffer, nullptr);

        // The buffer is filled with 0x33 and must still be all 0x33 after the refused requests in
        // modes 0, 1 and 2, so a refused request writes nothing into it. Each of those requests
        // reports reservedA as 1.
        std::vector<uint8_t> frame(60, 1), buffer(bufferBytesFor(255, 55), 0x33);
        for (uint8_t mode : {0, 1, 2}) {
            DecodeRequest request = sampleRequest(frame, buffer);
            request.mode = mode;
            EXPECT_EQ(decodePacket(&request), 0);
            EXPECT_EQ(request.lineCount, 0);
            EXPECT_EQ(request.reservedA, 1);
        }
        EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0x33));
        // Destroy after a failed init still returns 1 and frees no block beyond those already
        // released.
        EXPECT_EQ(globalVarsDestroy(), 1);
        EXPECT_EQ(freed.size(), static_cast<std::size_t>(failing - 1));
    }
}

}  // namespace
}  // namespace netsift::testing
