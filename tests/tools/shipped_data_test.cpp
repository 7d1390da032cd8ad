// A program started in the build folder loads the shipped data files without a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "output/decode_state.h"
#include "files/name_file.h"
#include "files/name_lookup.h"
#include "files/protocol_file.h"
#include "support/decode_harness.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

int allocations = 0;
int failAt = 0;
void* failingAllocate(std::size_t size) { return ++allocations == failAt ? nullptr : std::malloc(size); }

// Loads the library with the failing-th store allocation refused (0: none), runs check,
// and unloads it again.
template <typename Check>
void loadWithStoreRefused(int failing, Check check) {
    allocations = 0;
    failAt = failing;
    setStoreAllocator(failingAllocate, nullptr);
    ASSERT_EQ(globalVarsInit(), 1) << failing;
    check();
    EXPECT_EQ(globalVarsDestroy(), 1);
    setStoreAllocator(nullptr, nullptr);
}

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

// Without the graph's store the library still starts and decodes by the fixed rules: a
// VLAN tag, which only the graph knows, is then the Ethernet frame's type and data.
TEST(ShippedData, WithoutTheGraphStoreTheFixedRulesDecodeAlone) {
    std::vector<uint8_t> frame(64, 0);
    frame[0] = 0xFF;
    frame[6] = 0x02;
    frame[12] = 0x81;
    frame[14] = 0x00;
    frame[15] = 0x05;
    frame[16] = 0x08;
    frame[17] = 0x00;
    const auto decodeText = [&] {
        std::vector<uint8_t> buffer(bufferBytesFor(255, 55), 0);
        DecodeRequest request = sampleRequest(frame, buffer);
        EXPECT_EQ(decodePacket(&request), 1);
        std::string text;
        for (const auto& line : storedTexts(request)) text += line + "\n";
        return text;
    };
    for (int failing : {0, 4}) {
        loadWithStoreRefused(failing, [&] {
            const bool graph = failing == 0;
            EXPECT_EQ(processState().data.graphBuffer != nullptr, graph);
            EXPECT_EQ(processState().data.graph.states != nullptr, graph);
            EXPECT_EQ(processState().data.descriptionsLoaded, 1);
            const std::string text = decodeText();
            EXPECT_EQ(text.find("VLAN") != std::string::npos, graph) << text;
            EXPECT_NE(text.find("MAC"), std::string::npos) << text;
        });
    }
}

// Without the name extension store the library still starts, and the directory's tables
// name alone: a vendor prefix only the extension tables hold (00-00-0A, Omron) goes
// unnamed, one of table 1 keeps its name.
TEST(ShippedData, WithoutTheNameExtensionStoreTheDirectoryNamesAlone) {
    const uint8_t extensionOnly[6] = {0x00, 0x00, 0x0A, 0x12, 0x34, 0x56};
    const uint8_t inTableOne[6] = {0x08, 0x00, 0x20, 0x12, 0x34, 0x56};
    for (int failing : {0, 5}) {
        loadWithStoreRefused(failing, [&] {
            const bool extensions = failing == 0;
            EXPECT_EQ(processState().data.nameExtensionBuffer != nullptr, extensions);
            EXPECT_EQ(processState().data.nameExtensions.loaded, extensions);
            AddressNameBuffer composed;
            const char* name = nameHardwareAddress(loadedFiles(), composed, extensionOnly, nullptr);
            EXPECT_EQ(std::string(name ? name : "(none)"), extensions ? "Omron_123456" : "(none)");
            EXPECT_NE(nameHardwareAddress(loadedFiles(), composed, inTableOne, nullptr), nullptr);
        });
    }
}

}  // namespace
}  // namespace netsift::testing
