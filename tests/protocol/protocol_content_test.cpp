// The shipped PROTOCOL.PTC (compiled from data/protocol) against the roles the dissector
// gives its templates, and the sample program's frames dissected through it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "output/decode_state.h"
#include "files/field_record.h"
#include "dissect/frame_dissector.h"
#include "files/protocol_file.h"
#include "siftshow/sample_frames.h"
#include "support/decode_harness.h"
#include "support/process_access.h"

namespace netsift::testing {
namespace {

// Layer indices run 0 to 11; each record is checked against this bound before its layer's names
// are looked up.
constexpr unsigned kLayerCount = 12;  // MAC to TCPOP

// Copies the entry, then its recordCount records, out of the store byte by byte, so nothing is
// read in place; template data can start at an odd address. A count of zero leaves the vector
// empty without reading the record pointer.
std::vector<FieldRecord> templateRecords(uint16_t number) {
    TemplateEntry entry;
    std::memcpy(&entry, &loadedFiles().templateTable[number], sizeof entry);
    std::vector<FieldRecord> records(entry.recordCount);
    if (entry.recordCount) std::memcpy(records.data(), entry.records, entry.recordCount * sizeof(FieldRecord));
    return records;
}

class ProtocolContentTest : public ::testing::Test {
protected:
    // Initialisation must succeed, load the shipped descriptions and raise no message box while
    // the capture in this scope is alive.
    void SetUp() override {
        MessageBoxCapture boxes;
        ASSERT_EQ(globalVarsInit(), 1);
        ASSERT_EQ(loadedFiles().descriptionsLoaded, 1) << "PROTOCOL.PTC in the test's folder";
        ASSERT_TRUE(boxes.boxes().empty());
    }
    void TearDown() override { globalVarsDestroy(); }
};

// Every template the dissector uses must be non-empty, and each record must name a layer below
// kLayerCount that has a short name, and also a title when it is a title record.
TEST_F(ProtocolContentTest, TemplatesTheDissectorUsesAreThereWithTheirLayers) {
    const std::vector<uint16_t> used = {0, 1, 2, 3, 4, 5, 6, 7, 8, 89, 90, 91, 92, 93, 94, 95, 117, 118, 119,
                                        391, 392, 393, 394, 395, 396, 426, 427, 428};
    for (uint16_t number : used) {
        SCOPED_TRACE("template " + std::to_string(number));
        const auto records = templateRecords(number);
        EXPECT_FALSE(records.empty());
        for (const FieldRecord& r : records) {
            ASSERT_LT(r.layerIndex, kLayerCount) << r.fieldName;
            EXPECT_NE(layerShortName(loadedFiles(), r.layerIndex), nullptr);
            if (r.recordKind == kKindLayerTitle) {
                EXPECT_NE(layerTitle(loadedFiles(), r.layerIndex), nullptr) << r.fieldName;
            }
            // Index 14 must be the terminator, so a name holds at most 14 characters.
            EXPECT_EQ(r.fieldName[14], '\0') << "names fit into 14 characters";
        }
    }
}

TEST_F(ProtocolContentTest, LinkTemplatesHoldTheTypeLengthAlternatives) {
    const auto mac = templateRecords(0);
    ASSERT_GE(mac.size(), 4u);
    // Points at the fourth record from the end, but only three are read from here, so the MAC
    // template's last record is not one of the alternatives; SNAP's three start at record 2.
    const auto* macAlternatives = &mac[mac.size() - 4];
    const auto snap = templateRecords(2);
    ASSERT_GE(snap.size(), 5u);
    for (const FieldRecord* alternatives : {macAlternatives, &snap[2]}) {
        // All three alternatives must share the first one's offset and be two bytes wide.
        const int16_t offset = alternatives[0].frameOffset;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(int{alternatives[i].frameOffset}, int{offset});
            EXPECT_EQ(alternatives[i].byteLength, 2);
        }
        // The third is the type, named from the EtherType table.
        EXPECT_EQ(alternatives[2].displayType & kDisplayNamed, kDisplayNamed);
        EXPECT_EQ(alternatives[2].nameTableNo, 2);
    }
    EXPECT_EQ(int{macAlternatives[0].frameOffset}, 12);
    EXPECT_EQ(int{snap[2].frameOffset}, 20);
}

// The TCP template must end in its payload record at offset 54, which is where the SMTP sample's
// pushed data is found below.
TEST_F(ProtocolContentTest, TcpDataRecordIsTheLastAndPlainHexWithCharacters) {
    const auto tcp = templateRecords(6);
    ASSERT_FALSE(tcp.empty());
    EXPECT_EQ(tcp.back().displayType, kDisplayHexChars);
    EXPECT_EQ(tcp.back().recordKind, kKindPayload);
    EXPECT_EQ(int{tcp.back().frameOffset}, 54);
}

TEST_F(ProtocolContentTest, RouterPreferenceIsShownAsItsBytes) {
    // A signed preference read as an unsigned number turns -1 into 4294967295 and the
    // "never a default router" value 0x80000000 into 2147483648.
    const auto entry = templateRecords(427);
    // Template 427 must have exactly two records, the second being the four-byte Preference shown
    // as hex, so its bytes are printed as they stand.
    ASSERT_EQ(entry.size(), 2u);
    EXPECT_EQ(std::string(entry[1].fieldName), "Preference");
    EXPECT_EQ(entry[1].displayType & kDisplayTypeBits, kDisplayHex);
    EXPECT_EQ(entry[1].byteLength, 4);
}

// Keeps the dissector's result with a copy of the shared field list taken right after the call,
// since the next dissection reuses that same list.
struct Dissected {
    int result;
    std::vector<FieldRecord> list;
};

Dissected dissectSample(const uint8_t* frame, uint16_t length, uint16_t options) {
    fieldList().options = options;
    const int result = dissectFrame(fieldList(), FrameView{frame, length});
    return {result, std::vector<FieldRecord>(fieldList().records, fieldList().records + fieldList().count)};
}

// The first record of each layer in list order, as short names.
std::string layersOf(const std::vector<FieldRecord>& list) {
    std::string layers;
    // previous starts at -1, below any layer index, so the first record always adds a name; a
    // layer that returns after another one is listed again, as DATA is three times for the SMTP
    // frame.
    int previous = -1;
    for (const FieldRecord& r : list) {
        if (r.layerIndex == previous) continue;
        previous = r.layerIndex;
        if (!layers.empty()) layers += ' ';
        layers += layerShortName(loadedFiles(), r.layerIndex);
    }
    return layers;
}

TEST_F(ProtocolContentTest, SampleFramesDissectIntoTheirHeaders) {
    // Each sample sets its own options: 0x02 | 0x20 for SMTP, 0x02 alone for SNMP.
    const Dissected smtp = dissectSample(siftshow::kSmtpFrame, sizeof siftshow::kSmtpFrame, 0x02 | 0x20);
    EXPECT_EQ(smtp.result, 85);
    EXPECT_EQ(layersOf(smtp.list), "MAC DATA IP DATA TCP DATA");
    const FieldRecord& data = smtp.list.back();
    EXPECT_EQ(int{data.frameOffset}, 54);
    EXPECT_EQ(data.byteLength, 32);  // pushed: characters
    EXPECT_EQ(data.displayType, kDisplayChars);
    EXPECT_EQ(data.visibility, 0x27);

    const Dissected snmp = dissectSample(siftshow::kSnmpFrame, sizeof siftshow::kSnmpFrame, 0x02);
    EXPECT_EQ(snmp.result, 106);
    // The message is described up to its last byte (the length of the last value, a
    // NULL), so the datagram's payload record is not the last one and stays hidden.
    EXPECT_EQ(layersOf(snmp.list), "MAC DATA IP DATA UDP DATA SNMP");
    EXPECT_EQ(int{snmp.list.back().frameOffset}, 105);
    // Every payload record in the SNMP list must have visibility 0; the offset is printed to tell
    // which one failed.
    for (const FieldRecord& record : snmp.list)
        if (record.recordKind == kKindPayload) EXPECT_EQ(record.visibility, 0) << record.frameOffset;
}

}  // namespace
}  // namespace netsift::testing
