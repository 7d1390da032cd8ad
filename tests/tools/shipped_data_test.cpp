// A program started in the build folder loads the shipped data files without a message.
#include <gtest/gtest.h>

#include "output/decode_state.h"
#include "files/name_file.h"
#include "files/protocol_file.h"
#include "support/decode_harness.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

TEST(ShippedData, LoadsFromTheBuildFolderWithoutAMessage) {
    MessageBoxCapture boxes;
    ASSERT_EQ(globalVarsInit(), 1);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(loadedFiles().descriptionsLoaded, 1);
    for (const auto& slot : loadedFiles().nameDirectory) {
        if (!slot.present) continue;
        EXPECT_GE(slot.table, loadedFiles().nameBuffer);
        EXPECT_LE(slot.table + slot.byteLength, loadedFiles().nameBuffer + kNameBufferSize);
    }
    globalVarsDestroy();
}

}  // namespace
}  // namespace netsift::testing
