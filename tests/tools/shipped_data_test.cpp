// A program started in the build folder loads the shipped data files without a message.
#include <gtest/gtest.h>

#include "core/decode_state.h"
#include "names/name_file.h"
#include "protocol/protocol_file.h"
#include "support/decode_harness.h"

namespace netsift::testing {
namespace {

TEST(ShippedData, LoadsFromTheBuildFolderWithoutAMessage) {
    MessageBoxCapture boxes;
    ASSERT_EQ(globalVarsInit(), 1);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(descriptionsLoaded, 1);
    for (const auto& slot : NameTableDirectory) {
        if (!slot.present) continue;
        EXPECT_GE(slot.table, NameBuffer);
        EXPECT_LE(slot.table + slot.byteLength, NameBuffer + kNameBufferSize);
    }
    globalVarsDestroy();
}

}  // namespace
}  // namespace netsift::testing
