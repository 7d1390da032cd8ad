// The frame dissector over small frames built byte by byte. The templates are built in
// memory; every record is named "T<template>.<record>", so the list shows which record
// of which template each entry is a copy of.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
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

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------- in-memory templates

struct RecordShape {
    int16_t offset;
    uint8_t length;
    uint8_t display = kDisplayHex;
    uint8_t kind = kKindField;
    uint8_t visibility = 0x07;
};
using TemplateSet = std::map<uint16_t, std::vector<RecordShape>>;

// What the type/length alternatives hold until the link stage sets them.
constexpr uint8_t kAlt = 0x03;
constexpr uint8_t kTitle = kKindLayerTitle;
constexpr uint8_t kData = kKindPayload;
constexpr uint8_t kLevel1 = 0x01;
constexpr uint8_t kLevel2 = 0x02;
constexpr uint8_t kShowPayload = 0x20;

// Offsets as the dissector expects them; the last record of template 6 is the TCP data
// record (hexadecimal with characters, 16 bytes, so that the PSH rule's two outcomes and
// "left alone" can be told apart).
TemplateSet standardTemplates() {
    return {
        {0, {{0, 0, 3, kTitle}, {0, 6}, {6, 6}, {12, 2, 0, 0, kAlt}, {12, 2, 0, 0, kAlt}, {12, 2, 3, 0, kAlt}, {14, 8, 8, kData}}},
        {1, {{14, 1}, {15, 1}}},
        {117, {{16, 2}}},
        {118, {{16, 2}}},
        {119, {{16, 1}}},
        {2, {{17, 0, 3, kTitle}, {17, 3}, {20, 2, 0, 0, kAlt}, {20, 2, 0, 0, kAlt}, {20, 2, 3, 0, kAlt}, {22, 8, 8, kData}}},
        {3, {{14, 2, 0}, {16, 2}, {20, 2, 0}, {22, 6}}},
        {4, {{14, 2, 0}, {20, 2, 0}}},
        {5, {{14, 0, 3, kTitle}, {14, 1}, {23, 1, 0}, {26, 4, 2}, {30, 4, 2}, {34, 8, 8, kData}}},
        {391, {{34, 1}, {35, 1, 0}}},
        {392, {{-1, 4, 2}}},
        {393, {{36, 1, 0}, {37, 1}}},
        {394, {{0, 4, 2}, {4, 4, 0}}},
        {7, {{34, 1, 0}, {35, 1, 0}, {36, 2}}},
        {89, {{38, 2, 0}, {40, 2, 0}, {42, 8, 8, kData}}},
        {90, {{38, 4}}},
        {91, {{38, 4, 2}}},
        {92, {{38, 1, 0}}},
        {93, {{42, 4, 0}, {46, 4, 0}, {50, 4, 0}}},
        {94, {{42, 4, 2}}},
        {95, {{42, 1}, {62, 8, 8, kData}}},
        {426, {{38, 1, 0}, {39, 1, 0}, {40, 2, 0}, {42, 0}}},
        {427, {{0, 4, 2}, {4, 4, 0}}},
        {428, {{38, 2, 0}, {46, 8, 8, kData}}},
        {6, {{34, 2, 0}, {36, 2, 0}, {46, 1}, {47, 1}, {54, 16, 8, kData}}},
        {395, {{54, 1, 0}, {55, 1, 0}}},
        {396, {{56, 2, 0}}},
        {8, {{34, 2, 0}, {36, 2, 0}, {42, 8, 8, kData}}},
    };
}

FieldRecord recordOf(uint16_t templateNumber, std::size_t index, const RecordShape& shape) {
    FieldRecord record{};
    std::snprintf(record.fieldName, sizeof record.fieldName, "T%u.%u", templateNumber, static_cast<unsigned>(index % 1000));
    record.visibility = shape.visibility;
    record.frameOffset = shape.offset;
    record.byteLength = shape.length;
    record.displayType = shape.display;
    record.recordKind = shape.kind;
    record.valueMask = 0xFF;
    return record;
}

// Lays the table and the records out in loadedFiles().descriptionBuffer as the loader would.
void installTemplates(const TemplateSet& set) {
    uint8_t* table = loadedFiles().descriptionBuffer;
    std::memset(table, 0, kTemplateCount * sizeof(TemplateEntry));
    uint8_t* next = table + kTemplateCount * sizeof(TemplateEntry);
    for (const auto& [number, specs] : set) {
        const TemplateEntry entry{static_cast<uint8_t>(specs.size()), reinterpret_cast<const FieldRecord*>(next)};
        std::memcpy(table + number * sizeof(TemplateEntry), &entry, sizeof entry);
        for (std::size_t i = 0; i < specs.size(); ++i) {
            const FieldRecord record = recordOf(number, i, specs[i]);
            std::memcpy(next, &record, sizeof record);
            next += sizeof record;
        }
    }
    loadedFiles().templateTable = reinterpret_cast<TemplateEntry*>(table);
    loadedFiles().descriptionsLoaded = 1;
}

// ---------------------------------------------------------------- the list as text

std::string describe(const FieldRecord& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%.15s @%d len %u type %u kind %u vis 0x%02X", r.fieldName, r.frameOffset,
                  r.byteLength, r.displayType, r.recordKind, r.visibility);
    return text;
}

std::vector<std::string> listedRecords() {
    std::vector<std::string> lines;
    for (uint16_t i = 0; i < fieldList().count; ++i) lines.push_back(describe(fieldList().records[i]));
    return lines;
}

enum class Alt { Unset, Length, Raw, Type };
struct Block {
    uint16_t templateNumber;
    int displacement = 0;
    Alt alt = Alt::Unset;
};

// Which alternative (if any) record index of a template copy plays.
Alt roleOf(uint16_t templateNumber, std::size_t index, std::size_t count) {
    const std::size_t first = templateNumber == 0 ? count - 4 : templateNumber == 2 ? 2 : count;
    if ((templateNumber == 0 && count < 4) || (templateNumber == 2 && count < 5)) return Alt::Unset;
    if (index < first || index > first + 2) return Alt::Unset;
    return static_cast<Alt>(1 + index - first);
}

struct LastRecord {
    int length = -1;   // -1: as the template has it
    int display = -1;
};

// The list a sequence of template copies should give: each copy at its displacement,
// alternatives set, payload records hidden but the last, shown with showPayload.
std::vector<std::string> expectedRecords(const TemplateSet& set, const std::vector<Block>& blocks, uint16_t options,
                                         LastRecord last = {}) {
    std::vector<FieldRecord> records;
    for (const Block& block : blocks) {
        const auto& specs = set.at(block.templateNumber);
        for (std::size_t i = 0; i < specs.size(); ++i) {
            FieldRecord r = recordOf(block.templateNumber, i, specs[i]);
            r.frameOffset = static_cast<int16_t>(r.frameOffset + block.displacement);
            const Alt role = roleOf(block.templateNumber, i, specs.size());
            if (role != Alt::Unset && block.alt != Alt::Unset) r.visibility = role == block.alt ? 0x07 : 0x00;
            if (r.recordKind == kData) r.visibility = 0;
            records.push_back(r);
        }
    }
    if (!records.empty()) {
        FieldRecord& r = records.back();
        if (r.recordKind == kData) r.visibility = (options & kShowPayload) ? 0x27 : 0;
        if (last.length >= 0) r.byteLength = static_cast<uint8_t>(last.length);
        if (last.display >= 0) r.displayType = static_cast<uint8_t>(last.display);
    }
    std::vector<std::string> lines;
    for (const auto& r : records) lines.push_back(describe(r));
    return lines;
}

// ---------------------------------------------------------------- frames

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
uint8_t hi(unsigned v) { return static_cast<uint8_t>(v >> 8); }
uint8_t lo(unsigned v) { return static_cast<uint8_t>(v); }
Bytes zeros(std::size_t n) { return Bytes(n, 0); }
Bytes prefix(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}
Bytes padded(Bytes b, std::size_t n) {
    if (b.size() < n) b.resize(n, 0);
    return b;
}

// Ethernet header: destination, source, type or length.
Bytes mac(uint16_t typeOrLength) {
    return {0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2, 0x08, 0x00, 0x20, 0x07, 0x0D, 0x63, hi(typeOrLength), lo(typeOrLength)};
}
Bytes ipv4(uint8_t protocol, uint16_t totalLength, const Bytes& options = {}) {
    const auto words = static_cast<uint8_t>(5 + options.size() / 4);
    return Bytes{static_cast<uint8_t>(0x40 | words), 0x00, hi(totalLength), lo(totalLength), 0x12, 0x34, 0x00, 0x00,
                 0x40, protocol, 0x00, 0x00, 10, 0, 0, 1, 10, 0, 0, 2} + options;
}
Bytes tcp(uint8_t flags, const Bytes& options = {}, uint32_t ack = 2) {
    const auto words = static_cast<uint8_t>(5 + options.size() / 4);
    return Bytes{0x0B, 0x75, 0x00, 0x19, 0, 0, 0, 1, hi(ack >> 16), lo(ack >> 16), hi(ack), lo(ack),
                 static_cast<uint8_t>(words << 4), flags, 0x10, 0x00, 0, 0, 0, 0} + options;
}
Bytes udp(uint16_t length) { return {0x00, 0xA1, 0x00, 0xA1, hi(length), lo(length), 0, 0}; }
Bytes icmp(uint8_t type, const Bytes& body) { return Bytes{type, 0, 0, 0} + body; }
Bytes llc(uint8_t dsap, uint8_t ssap, const Bytes& control) { return Bytes{dsap, ssap} + control; }
Bytes snap(uint16_t protocol) { return {0xAA, 0xAA, 0x03, 0x00, 0x00, 0x00, hi(protocol), lo(protocol)}; }
Bytes arpBody() { return Bytes(28, 0x11); }

Bytes smtpFrame() { return Bytes(std::begin(siftshow::kSmtpFrame), std::end(siftshow::kSmtpFrame)); }
Bytes snmpFrame() { return Bytes(std::begin(siftshow::kSnmpFrame), std::end(siftshow::kSnmpFrame)); }

// ---------------------------------------------------------------- running the dissector

struct Outcome {
    int result;
    uint16_t count;
    std::vector<std::string> records;
};

Outcome dissectAt(const uint8_t* bytes, uint16_t length, uint16_t options) {
    fieldList().options = options;
    fieldList().count = 0xBEEF;
    const int result = dissectFrame(fieldList(), FrameView{bytes, length});
    return {result, fieldList().count, listedRecords()};
}

// The frame's bytes sit at the very end of an allocation of their own, so any read past
// the frame leaves the allocation (the sanitizer build reports it).
Outcome dissect(const Bytes& frame, uint16_t options, std::size_t length) {
    std::unique_ptr<uint8_t[]> guarded(new uint8_t[length]);
    std::memcpy(guarded.get(), frame.data(), length);
    return dissectAt(guarded.get(), static_cast<uint16_t>(length), options);
}
Outcome dissect(const Bytes& frame, uint16_t options = kLevel2) { return dissect(frame, options, frame.size()); }

class DissectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBoxCapture quiet;  // the data files need not be present here
        ASSERT_EQ(globalVarsInit(), 1);
        installTemplates(standardTemplates());
    }
    void TearDown() override {
        loadedFiles().descriptionsLoaded = 0;
        loadedFiles().templateTable = nullptr;
        globalVarsDestroy();
    }
};

// ---------------------------------------------------------------- the frame table

struct FrameCase {
    std::string name;
    Bytes frame;
    std::vector<Block> blocks;
    int result;
    uint16_t options = kLevel2;
    LastRecord last = {};
};

// Names the case in test output instead of dumping the record's raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

std::vector<FrameCase> frameCases() {
    const uint16_t payload = kLevel2 | kShowPayload;
    std::vector<FrameCase> cases = {
        {"EthernetIIArp", padded(mac(0x0806) + arpBody(), 60), {{0, 0, Alt::Type}, {3}}, 60},
        {"TypeValue1514IsAType", padded(mac(0x05EA), 60), {{0, 0, Alt::Type}}, 60, payload},
        {"Length1513IsIeee8023", padded(mac(0x05E9) + llc(0xE0, 0xE0, {0x03}), 60),
         {{0, 0, Alt::Length}, {1}, {119}}, 60},
        {"Ieee8023Length46", padded(mac(46) + llc(0x42, 0x42, {0x03}), 60), {{0, 0, Alt::Length}, {1}, {119}}, 60},
        {"Ieee8023Length40", padded(mac(40) + llc(0x42, 0x42, {0x03}), 60), {{0, 0, Alt::Length}, {1}, {119}}, 54},
        {"RawIeee8023", padded(mac(40) + Bytes{0xFF, 0xFF}, 60), {{0, 0, Alt::Raw}}, 54, payload},
        {"LlcUFormatCarriesIpv4", padded(mac(31) + llc(6, 6, {0x03}) + ipv4(17, 28) + udp(8), 60),
         {{0, 0, Alt::Length}, {1}, {119}, {5, 3}, {8, 3}}, 45},
        {"LlcIFormatCarriesIpv4", padded(mac(32) + llc(6, 6, {0x00, 0x02}) + ipv4(17, 28) + udp(8), 60),
         {{0, 0, Alt::Length}, {1}, {117}, {5, 4}, {8, 4}}, 46},
        {"LlcSFormatCarriesIpv4", padded(mac(32) + llc(6, 6, {0x01, 0x02}) + ipv4(17, 28) + udp(8), 60),
         {{0, 0, Alt::Length}, {1}, {118}, {5, 4}, {8, 4}}, 46},
        {"SnapCarriesIpv4", padded(mac(36) + snap(0x0800) + ipv4(17, 28) + udp(8), 60),
         {{0, 0, Alt::Length}, {1}, {119}, {2, 0, Alt::Type}, {5, 8}, {8, 8}}, 50},
        {"SnapCarriesArp", padded(mac(36) + snap(0x0806) + arpBody(), 60),
         {{0, 0, Alt::Length}, {1}, {119}, {2, 0, Alt::Type}, {3, 8}}, 50},
        // The 802.3 length leaves no room behind the SNAP header: its protocol identifier
        // is taken as it is, without choosing among the alternatives.
        {"SnapWithoutRoomBehind", padded(mac(8) + snap(0x0800) + ipv4(0xFD, 20), 60),
         {{0, 0, Alt::Length}, {1}, {119}, {2}, {5, 8}}, 42},
        {"MacHeaderInsideLlc", padded(mac(45) + llc(0x54, 0x54, {0x03}) + mac(0x0800) + ipv4(17, 28) + udp(8), 60),
         {{0, 0, Alt::Length}, {1}, {119}, {0, 17, Alt::Type}, {5, 17}, {8, 17}}, 59},
        // Total length 40: the decodable length stops at 54, where the TCP data would
        // begin, so the data record is left as the template has it.
        {"Ipv4Total40In60ByteFrame", padded(mac(0x0800) + ipv4(6, 40) + tcp(0x10), 60),
         {{0, 0, Alt::Type}, {5}, {6}}, 54},
        {"SmtpSampleFrameIsPushed", smtpFrame(), {{0, 0, Alt::Type}, {5}, {6}}, 85, payload, {32, kDisplayChars}},
        {"TcpSegmentWithoutPush", mac(0x0800) + ipv4(6, 48) + tcp(0x10) + Bytes(8, 'x'),
         {{0, 0, Alt::Type}, {5}, {6}}, 62, kLevel2, {8, kDisplayHexChars}},
        {"SnmpSampleFrame", snmpFrame(), {{0, 0, Alt::Type}, {5}, {8}}, 106},
        {"SnmpSampleFrameWithPayload", snmpFrame(), {{0, 0, Alt::Type}, {5}, {8}}, 106, payload},
        {"UnknownEtherTypeKeepsMacData", mac(0x86DD) + zeros(40), {{0, 0, Alt::Type}}, 54, payload},
        {"TcpOptionsWithMaximumSegmentSize", mac(0x0800) + ipv4(6, 44) + tcp(0x02, {2, 4, 0x05, 0xB4}),
         {{0, 0, Alt::Type}, {5}, {6}, {395}, {396}}, 58},
        {"TcpOptionsWithoutMaximumSegmentSize", mac(0x0800) + ipv4(6, 44) + tcp(0x02, {1, 1, 1, 0}),
         {{0, 0, Alt::Type}, {5}, {6}, {395}}, 58},
        // With IPv4 options the TCP flags come from behind them: byte 47 is then part of
        // the acknowledgement number.
        {"PushTakenBehindIpOptions", mac(0x0800) + ipv4(6, 52, {1, 1, 1, 0}) + tcp(0x18) + Bytes(8, 'x'),
         {{0, 0, Alt::Type}, {5}, {391}, {6, 4}}, 66, kLevel2, {32, kDisplayChars}},
        {"NoPushBehindIpOptions", mac(0x0800) + ipv4(6, 52, {1, 1, 1, 0}) + tcp(0x10, {}, 0x00080000) + Bytes(8, 'x'),
         {{0, 0, Alt::Type}, {5}, {391}, {6, 4}}, 66, kLevel2, {8, kDisplayHexChars}},
        {"StrictSourceRouteCopyBitIgnored",
         padded(mac(0x0800) + ipv4(17, 36, {0x89, 7, 4, 1, 2, 3, 4, 0}) + udp(8), 60),
         {{0, 0, Alt::Type}, {5}, {391}, {392, 38}, {8, 8}}, 50},
        {"RouteOptionWithoutRoomForEntries", padded(mac(0x0800) + ipv4(17, 32, {7, 3, 4, 0}) + udp(8), 60),
         {{0, 0, Alt::Type}, {5}, {391}, {8, 4}}, 46},
        {"TimestampHeaderLength8AheadOfIcmp",
         padded(mac(0x0800) + ipv4(1, 40, {0x44, 12, 5, 0x01, 10, 0, 0, 1, 0, 0, 0, 5}) + icmp(8, {0, 1, 0, 1}), 60),
         {{0, 0, Alt::Type}, {5}, {391}, {393}, {394, 38}, {7, 12}, {89, 12}}, 54},
        {"RouterAdvertisementWithThreeAddresses",
         mac(0x0800) + ipv4(1, 52) + icmp(9, Bytes{3, 2, 0x07, 0x08} + Bytes(24, 0x0A)),
         {{0, 0, Alt::Type}, {5}, {7}, {426}, {427, 42}, {427, 50}, {427, 58}}, 66},
        {"EthernetHeaderOnly", mac(0x0800), {{0, 0, Alt::Type}, {5}}, 14},
        {"FrameEndsBeforeTypeField", prefix(mac(0x0800), 12),
         {{0, 0, Alt::Length}, {1}, {117}}, 12},
        {"SmtpCutInsideTcpHeader", prefix(smtpFrame(), 40),
         {{0, 0, Alt::Type}, {5}, {6}}, 40},
    };

    Bytes recordRoute{7, 39, 4};
    recordRoute.resize(40, 0);
    FrameCase route{"RecordRouteHeaderLength15", mac(0x0800) + ipv4(17, 68, recordRoute) + udp(8),
                    {{0, 0, Alt::Type}, {5}, {391}}, 82};
    for (int entry = 0; entry < 9; ++entry) route.blocks.push_back({392, 38 + 4 * entry});
    route.blocks.push_back({8, 40});
    cases.push_back(route);

    // ICMP bodies by type; type 9 here advertises no address.
    const std::vector<std::pair<uint8_t, std::vector<uint16_t>>> bodies = {
        {0, {89}}, {8, {89}}, {37, {89}}, {13, {89, 93}}, {14, {89, 93}}, {17, {89, 94}}, {18, {89, 94}},
        {3, {90, 95}}, {4, {90, 95}}, {11, {90, 95}}, {10, {90}}, {5, {91, 95}}, {12, {92, 95}},
        {9, {426}}, {38, {428}}, {1, {}}, {15, {}}, {39, {}}, {255, {}},
    };
    for (const auto& [type, templates] : bodies) {
        FrameCase c{"IcmpType" + std::to_string(type), mac(0x0800) + ipv4(1, 52) + icmp(type, zeros(28)),
                    {{0, 0, Alt::Type}, {5}, {7}}, 66};
        for (uint16_t t : templates) c.blocks.push_back({t});
        cases.push_back(c);
    }
    return cases;
}

class FrameTableTest : public DissectorTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTableTest, AppendsTheTemplatesOfTheFrameAtTheirOffsets) {
    const FrameCase& c = GetParam();
    const Outcome outcome = dissect(c.frame, c.options);
    EXPECT_EQ(outcome.records, expectedRecords(standardTemplates(), c.blocks, c.options, c.last));
    EXPECT_EQ(outcome.count, outcome.records.size());
    EXPECT_EQ(outcome.result, c.result);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameTableTest, ::testing::ValuesIn(frameCases()),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- the rest

TEST_F(DissectorTest, WithoutDescriptionsTheListStaysEmpty) {
    loadedFiles().descriptionsLoaded = 0;
    const Outcome outcome = dissect(smtpFrame());
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_TRUE(outcome.records.empty());
}

// Every prefix of these frames is dissected three ways: with the rest of the frame still
// in memory behind it, with zeros behind it, and at the very end of an allocation. A byte
// read past the frame would tell the first two apart (or trip the sanitizer on the third).
TEST_F(DissectorTest, FramesCutShortAtEveryHeaderReadNothingPastTheirEnd) {
    const std::vector<Bytes> frames = {
        smtpFrame(),
        snmpFrame(),
        mac(0x0800) + ipv4(6, 52, {1, 1, 1, 0}) + tcp(0x18, {2, 4, 0x05, 0xB4}) + Bytes(4, 'x'),
        mac(0x0800) + ipv4(1, 40, {0x44, 12, 5, 0x01, 10, 0, 0, 1, 0, 0, 0, 5}) + icmp(13, zeros(12)),
        mac(0x0800) + ipv4(1, 52) + icmp(9, Bytes{3, 2, 0x07, 0x08} + Bytes(24, 0x0A)),
        mac(60) + snap(0x0800) + ipv4(6, 40) + tcp(0x18) + Bytes(4, 'y'),
        mac(45) + llc(0x54, 0x54, {0x03}) + mac(0x0800) + ipv4(17, 28) + udp(8),
        mac(40) + llc(6, 6, {0x01, 0x02}) + ipv4(1, 28) + icmp(3, zeros(4)),
        mac(40) + Bytes{0xFF, 0xFF} + zeros(20),
    };
    for (const Bytes& frame : frames) {
        for (std::size_t length = 1; length <= frame.size(); ++length) {
            SCOPED_TRACE("frame length " + std::to_string(length) + " of " + std::to_string(frame.size()));
            Bytes zeroTail = frame;
            std::fill(zeroTail.begin() + static_cast<std::ptrdiff_t>(length), zeroTail.end(), 0);
            const Outcome withRest = dissectAt(frame.data(), static_cast<uint16_t>(length), kLevel2);
            const Outcome withZeros = dissectAt(zeroTail.data(), static_cast<uint16_t>(length), kLevel2);
            const Outcome atEnd = dissect(frame, kLevel2, length);
            EXPECT_EQ(withRest.records, withZeros.records);
            EXPECT_EQ(withRest.records, atEnd.records);
            EXPECT_EQ(withRest.result, atEnd.result);
            EXPECT_LE(atEnd.result, static_cast<int>(length));
            EXPECT_GT(atEnd.count, 0);
        }
    }
}

// A long field is cut into pieces of its display size. The pieces of a link record stay
// unshifted and those of network records carry the encapsulation shift; the leading
// pieces of a payload record keep the template's visibility.
TEST_F(DissectorTest, CutsLongFieldsIntoPiecesOfTheirDisplaySize) {
    TemplateSet set = standardTemplates();
    set[1] = {{14, 1}, {15, 10, kDisplayHex}};
    set[3] = {
        {14, 70, kDisplayChars}, {90, 64, kDisplayChars}, {160, 5, kDisplayNumber},   {170, 13, kDisplayDotted},
        {192, 3, kDisplayBits},  {200, 40, kDisplayHexChars}, {210, 9, kDisplayHexChars2}, {230, 20, kDisplayText},
        {300, 70, kDisplayChars, kData, 0x05},
    };
    installTemplates(set);
    const Outcome outcome = dissect(padded(mac(36) + snap(0x0806) + arpBody(), 60), kLevel2 | kShowPayload);

    auto piece = [](const char* tag, int offset, int length, int display, int kind = 0, int visibility = 7) {
        FieldRecord r{};
        std::snprintf(r.fieldName, sizeof r.fieldName, "%s", tag);
        r.frameOffset = static_cast<int16_t>(offset);
        r.byteLength = static_cast<uint8_t>(length);
        r.displayType = static_cast<uint8_t>(display);
        r.recordKind = static_cast<uint8_t>(kind);
        r.visibility = static_cast<uint8_t>(visibility);
        return describe(r);
    };
    std::vector<std::string> expected = expectedRecords(set, {{0, 0, Alt::Length}}, kLevel2);
    expected.insert(expected.end(), {
        piece("T1.0", 14, 1, 3), piece("T1.1", 15, 8, 3), piece("T1.1", 23, 2, 3),
    });
    for (const auto& line : expectedRecords(set, {{119}, {2, 0, Alt::Type}}, kLevel2)) expected.push_back(line);
    expected.insert(expected.end(), {
        piece("T3.0", 22, 32, 6), piece("T3.0", 54, 32, 6), piece("T3.0", 86, 6, 6),
        piece("T3.1", 98, 32, 6), piece("T3.1", 130, 32, 6),
        piece("T3.2", 168, 4, 0), piece("T3.2", 172, 1, 0),
        piece("T3.3", 178, 6, 2), piece("T3.3", 184, 6, 2), piece("T3.3", 190, 1, 2),
        piece("T3.4", 200, 1, 5), piece("T3.4", 201, 1, 5), piece("T3.4", 202, 1, 5),
        piece("T3.5", 208, 40, 8),
        piece("T3.6", 218, 8, 24), piece("T3.6", 226, 1, 24),
        piece("T3.7", 238, 20, 7),
        piece("T3.8", 308, 32, 6, kData, 0x05), piece("T3.8", 340, 32, 6, kData, 0x05),
        piece("T3.8", 372, 6, 6, kData, 0x27),
    });
    EXPECT_EQ(outcome.records, expected);
    EXPECT_EQ(outcome.result, 50);
}

// Template 0 of 255 records and an ARP template of 253 to 255 records: a 100-byte
// character field needs three more records, which only fit while the list stays below 512.
TEST_F(DissectorTest, CuttingStopsShortOf512Records) {
    for (const std::size_t arpRecords : {253u, 254u, 255u}) {
        SCOPED_TRACE("ARP template of " + std::to_string(arpRecords) + " records");
        TemplateSet set = standardTemplates();
        std::vector<RecordShape> macRecords(251, RecordShape{0, 1});
        macRecords.insert(macRecords.end(),
                          {{12, 2, 0, 0, kAlt}, {12, 2, 0, 0, kAlt}, {12, 2, 3, 0, kAlt}, {14, 8, 8, kData}});
        set[0] = macRecords;
        std::vector<RecordShape> arp(arpRecords, RecordShape{16, 1});
        arp[0] = {14, 100, kDisplayChars};
        set[3] = arp;
        installTemplates(set);

        const Outcome outcome = dissect(padded(mac(0x0806) + arpBody(), 60));
        const std::size_t listed = 255 + arpRecords;
        const bool cut = listed + 3 < 512;
        ASSERT_EQ(outcome.count, cut ? listed + 3 : listed);
        EXPECT_EQ(fieldList().records[255].byteLength, 32);
        EXPECT_EQ(int{fieldList().records[255].frameOffset}, 14);
        if (cut) {
            EXPECT_EQ(std::string(fieldList().records[258].fieldName), "T3.0");
            EXPECT_EQ(int{fieldList().records[258].frameOffset}, 110);
            EXPECT_EQ(fieldList().records[258].byteLength, 4);
        } else {
            EXPECT_EQ(std::string(fieldList().records[256].fieldName), "T3.1");
        }
    }
}

// A separator takes the offset that the following record has at that moment, before any
// shift of its own; the list's last record has no follower and keeps its own offset.
TEST_F(DissectorTest, SeparatorsTakeTheOffsetOfTheFollowingRecord) {
    TemplateSet set = standardTemplates();
    set[1] = {{14, 1}, {15, 0, kDisplaySeparator}};
    set[3] = {{14, 0, kDisplaySeparator}, {20, 2, kDisplayNumber}, {30, 0, kDisplaySeparator}};
    installTemplates(set);
    const Outcome outcome = dissect(padded(mac(36) + snap(0x0806) + arpBody(), 60));
    ASSERT_EQ(outcome.count, 7 + 2 + 1 + 6 + 3);
    EXPECT_EQ(int{fieldList().records[8].frameOffset}, 16);    // T1.1, followed by the control field
    EXPECT_EQ(int{fieldList().records[16].frameOffset}, 20);   // T3.0, followed by T3.1 before its shift
    EXPECT_EQ(int{fieldList().records[17].frameOffset}, 28);   // T3.1, shifted 8 by SNAP
    EXPECT_EQ(int{fieldList().records[18].frameOffset}, 38);   // T3.2, last: its own offset, shifted
}

// At detail level 1 the hidden records go when the list grows long. The LLC records are
// hidden, so the network stage's first record moves down; it must still get the shift.
TEST_F(DissectorTest, NetworkStartSurvivesCompaction) {
    TemplateSet set = standardTemplates();
    set[1] = {{14, 1, 3, 0, 0x06}, {15, 1, 3, 0, 0x06}};
    set[427] = {{0, 4, 2, 0, 0x01}, {4, 4, 0, 0, 0x02}, {0, 1, 3, 0, 0x02}, {1, 1, 3, 0, 0x02}};
    installTemplates(set);
    constexpr int kEntries = 150;
    const Bytes body = Bytes{kEntries, 2, 0x07, 0x08} + Bytes(8 * kEntries, 0x0A);
    const Bytes frame = mac(8 + 28 + 8 * kEntries) + snap(0x0800) + ipv4(1, 28 + 8 * kEntries) + icmp(9, body);

    const Outcome outcome = dissect(frame, kLevel1);
    EXPECT_EQ(outcome.result, static_cast<int>(frame.size()));
    EXPECT_LT(outcome.count, 7 + 2 + 1 + 6 + 6 + 3 + 4 + 4 * kEntries);

    int entry = 0;
    for (uint16_t i = 0; i < fieldList().count; ++i) {
        const FieldRecord& r = fieldList().records[i];
        unsigned number = 0, index = 0;
        ASSERT_EQ(std::sscanf(r.fieldName, "T%u.%u", &number, &index), 2) << r.fieldName;
        SCOPED_TRACE(describe(r));
        EXPECT_NE(number, 1u) << "hidden LLC records are dropped";
        const int templateOffset = set.at(static_cast<uint16_t>(number)).at(index).offset;
        if (number == 0 || number == 2 || number == 119) {
            EXPECT_EQ(int{r.frameOffset}, templateOffset);
        } else if (number == 427) {
            if (index == 0) {
                EXPECT_EQ(int{r.frameOffset}, 8 + 42 + 8 * entry);
                ++entry;
            }
        } else {
            EXPECT_EQ(int{r.frameOffset}, templateOffset + 8);
        }
    }
    EXPECT_EQ(entry, kEntries);
}

// Templates too short to hold the alternatives give the link stage none to set.
TEST_F(DissectorTest, ShortLinkTemplatesHaveNoAlternativesToSet) {
    const Bytes ethernet = padded(mac(0x0800) + ipv4(17, 28) + udp(8), 60);
    const Bytes snapFrame = padded(mac(36) + snap(0x0800) + ipv4(17, 28) + udp(8), 60);
    {
        TemplateSet set = standardTemplates();
        set[0] = {{0, 6}, {6, 6}, {12, 2, 3, 0, kAlt}};
        installTemplates(set);
        EXPECT_EQ(dissect(ethernet).records, expectedRecords(set, {{0}, {5}, {8}}, kLevel2));
    }
    {
        TemplateSet set = standardTemplates();
        set[2] = {{17, 3}, {20, 2, 0, 0, kAlt}, {20, 2, 0, 0, kAlt}, {20, 2, 3, 0, kAlt}};
        installTemplates(set);
        EXPECT_EQ(dissect(snapFrame).records,
                  expectedRecords(set, {{0, 0, Alt::Length}, {1}, {119}, {2}, {5, 8}, {8, 8}}, kLevel2));
    }
    {
        // An empty MAC template skips the link stage: the type field still chooses IPv4.
        TemplateSet set = standardTemplates();
        set.erase(0);
        installTemplates(set);
        const Outcome outcome = dissect(ethernet);
        EXPECT_EQ(outcome.records, expectedRecords(set, {{5}, {8}}, kLevel2));
        EXPECT_EQ(outcome.result, 42);
    }
}

}  // namespace
}  // namespace netsift::testing
