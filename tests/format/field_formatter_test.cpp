// formatField's decisions: the line prefix, the skip rules, the place test and cut
// fields, and the naming of values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_fixture.h"

namespace netsift::testing {
namespace {

// Adds nothing to FormatFixture and only groups these tests under one name.
class FieldFormatterTest : public FormatFixture {};

TEST_F(FieldFormatterTest, PrefixIsTheLayerAndNameColumns) {
    char buffer[64];
    LineText text(buffer, sizeof buffer);
    // The old text must be replaced rather than added to, since the expected line starts with the
    // prefix alone.
    text.append("old text");
    FieldRecord record = makeRecord(3, 1);
    // With no terminating NUL, only the first 14 bytes reach the name column, and one space
    // follows them as the separator.
    std::memcpy(record.fieldName, "ABCDEFGHIJKLMNO", 15);  // all 15 bytes, no NUL
    // The expected text opens with six spaces, so a layer without a short name leaves that column
    // blank and the name stays in the same place.
    record.layerIndex = 200;                               // no short name for it
    formatLinePrefix(files, record, text);
    EXPECT_EQ(std::string(text.c_str()), "      ABCDEFGHIJKLMN ");

    std::strncpy(record.fieldName, "TTL", sizeof record.fieldName);
    formatLinePrefix(files, record, text);
    // A short name is padded with spaces to the same column width, so each prefix is exactly
    // kPrefixLength (21) characters: six for the layer, fourteen for the name, one space.
    EXPECT_EQ(std::string(text.c_str()), "      TTL            ");
    EXPECT_EQ(text.size(), kPrefixLength);
}

TEST_F(FieldFormatterTest, SkipRules) {
    const std::vector<uint8_t> bytes = {0x01, 0x02};
    FieldRecord hidden = makeRecord(3, 2);
    // A record with no visibility bits is skipped. The result is still 1, so a skip is not
    // reported as a cut field.
    hidden.visibility = 0;
    Formatted out = format(hidden, bytes);
    EXPECT_EQ(out.text, "");
    EXPECT_EQ(out.result, 1);

    // An unnamed separator shows only while separators are on, with or without bytes.
    for (uint8_t length : {uint8_t{2}, uint8_t{0}}) {
        // The two option words differ only in bit 0x10. Without it the unnamed separator (display
        // type 9) is dropped, and with it the line is the bare prefix.
        out = format(makeRecord(9, length), bytes, -1, 0x02);
        EXPECT_EQ(out.text, "");
        out = format(makeRecord(9, length), bytes, -1, 0x12);
        EXPECT_EQ(out.text, "      Field          ");
        EXPECT_EQ(out.result, 1);
    }
    // A named separator is not skipped.
    FieldRecord namedSeparator = makeRecord(0x89, 1);
    // The high bit of display type 0x89 together with a fixed-word table keeps the line, and the
    // name is shown with no value before it.
    namedSeparator.nameTableNo = 252;
    EXPECT_EQ(format(namedSeparator, bytes, -1, 0x02).value(), " (yes)");

    // A zero-length field shows "<none>", unnamed, even at or past the end.
    for (int16_t offset : {int16_t{0}, int16_t{2}, int16_t{5}}) {
        // Offsets 0, 2 and 5 over a 2-byte frame cover a start inside the frame, at its end and
        // past it.
        FieldRecord empty = makeRecord(0x83, 0, offset);
        empty.nameTableNo = 250;
        out = format(empty, bytes);
        EXPECT_EQ(out.value(), "<none>");
        EXPECT_EQ(out.result, 1);
    }
    out = format(makeRecord(3, 0, 0, 255), bytes);
    EXPECT_EQ(out.text, "");
}

TEST_F(FieldFormatterTest, FieldEndingAtTheDecodableLengthIsCompleteAndOneByteMoreIsCut) {
    const std::vector<uint8_t> bytes = {0x00, 0x0A, 0x0B, 0x0C, 0x0D};
    // The field covers frame bytes 1 to 3 and ends at 4.
    FieldRecord record = makeRecord(0x83, 3, 1);
    record.nameTableNo = 253;

    // A decodable length of 4 reaches the field's end, so the field is whole and named.
    Formatted complete = format(record, bytes, 4);
    EXPECT_EQ(complete.result, 1);
    EXPECT_EQ(complete.value(), "0A.0B.0C (no)");
    EXPECT_EQ(complete.record.byteLength, 3);

    // A decodable length of 3 leaves 2 of the 3 bytes. The result is 0, byteLength shrinks to 2
    // and the name is dropped.
    Formatted cut = format(record, bytes, 3);
    EXPECT_EQ(cut.result, 0);
    EXPECT_EQ(cut.value(), "0A.0B");
    EXPECT_EQ(cut.record.byteLength, 2);

    // A field that starts at the decodable length is skipped with result 1, and its record is left
    // unchanged.
    Formatted beyond = format(record, bytes, 1);
    EXPECT_EQ(beyond.result, 1);
    EXPECT_EQ(beyond.text, "");
    EXPECT_EQ(beyond.record.byteLength, 3);
}

TEST_F(FieldFormatterTest, CutFieldsShowTheAvailableBytesByDisplayType) {
    std::vector<uint8_t> bytes;
    // The 40 bytes repeat 'A' to 'Z' (0x41 onward), which is enough for each case's available
    // count.
    for (int i = 0; i < 40; ++i) bytes.push_back(static_cast<uint8_t>(0x41 + i % 26));
    struct Case {
        const char* label;
        uint8_t displayType;
        uint8_t recordKind;
        uint8_t valueMask;
        int available;
        std::string expected;
    };
    const Case cases[] = {
        {"hex shows 8 of 20", 3, 0, 0xFF, 20, "41.42.43.44.45.46.47.48"},
        {"named number as hex", 0x80, 0, 0x0F, 3, "01.02.03"},
        {"own kind as hex", 0, 3, 0xFF, 2, "41.42"},
        {"nameless kind as hex", 0, 1, 0xFF, 1, "41"},
        {"dotted decimal", 2, 0, 0xFF, 9, "65.66.67.68.69.70.71.72"},
        {"characters masked", 6, 0, 0xDF, 3, "ABC"},
        {"characters keep 32", 6, 0, 0xFF, 35, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"},
        {"text unmasked", 7, 0, 0xDF, 3, "ABC"},
        {"hex with masked characters", 8, 0, 0x3F, 2, "01.02" + std::string(19, ' ') + ".."},
    };
    for (const Case& c : cases) {
        // The record claims all 40 bytes, so every case is cut to c.available.
        FieldRecord record = makeRecord(c.displayType, 40, 0, c.recordKind);
        record.valueMask = c.valueMask;
        record.nameTableNo = 252;
        const Formatted out = format(record, bytes, c.available);
        // Each cut field returns 0 and records the byte count it actually showed.
        EXPECT_EQ(out.result, 0) << c.label;
        EXPECT_EQ(out.value(), c.expected) << c.label;
        EXPECT_EQ(out.record.byteLength, c.available) << c.label;
    }

    const std::vector<uint8_t> oid = {0x2B, 0x06, 0x01, 0x02, 0x01, 0x01};
    // A cut object identifier is named by the part that fits: 3 bytes give "inet", 4 give "mgmt"
    // and 5 give "mib2".
    EXPECT_EQ(format(makeRecord(10, 6), oid, 4).value(), "mgmt");
    EXPECT_EQ(format(makeRecord(10, 6), oid, 3).value(), "inet");
    EXPECT_EQ(format(makeRecord(10, 6), oid, 5).value(), "mib2");
}

TEST_F(FieldFormatterTest, BytesOutsideTheFrameReadAsZero) {
    // Before the frame's first byte and past its last, whatever the record claims.
    EXPECT_EQ(format(makeRecord(3, 4, -2), {0xAB, 0xCD}, 2).value(), "00.00.AB.CD");
    // A decodable length past the frame still reads the missing bytes as 00, and the field is not
    // treated as cut.
    EXPECT_EQ(format(makeRecord(3, 4, 0), {0xAB, 0xCD}, 10).value(), "AB.CD.00.00");
}

TEST_F(FieldFormatterTest, FixedWordsNameTheMaskedFirstByte) {
    const struct {
        uint8_t table;
        const char* whenZero;
        const char* whenSet;
    } words[] = {{250, "OK", "failed"}, {251, "failed", "OK"}, {252, "no", "yes"}, {253, "yes", "no"}};
    for (const auto& w : words) {
        FieldRecord record = makeRecord(0x80, 1);
        record.valueMask = 0x0F;
        record.nameTableNo = w.table;
        // The mask leaves 0 of 0xF0 and 1 of 0xF1, and the value is shown in decimal with the
        // table's word for it.
        EXPECT_EQ(format(record, {0xF0}).value(), std::string("0 (") + w.whenZero + ")") << int{w.table};
        EXPECT_EQ(format(record, {0xF1}).value(), std::string("1 (") + w.whenSet + ")") << int{w.table};
    }
}

TEST_F(FieldFormatterTest, BitDiagramNamesItsValueAsHexOrDecimal) {
    FieldRecord record = makeRecord(0x85, 1);
    record.valueMask = 0xE0;
    record.bitRange = 0x03;
    record.nameTableNo = 254;
    // The mask 0xE0 on 0xA5 leaves 0xA0, or 160. Only the three masked bits are drawn, and the
    // other five show as "_".
    EXPECT_EQ(format(record, {0xA5}).value(), "1.0.1._._._._._ (A0 hex)");
    record.nameTableNo = 255;
    EXPECT_EQ(format(record, {0xA5}).value(), "1.0.1._._._._._ (160)");
    record.displayType = 0x05;  // unnamed: no name made
    EXPECT_EQ(format(record, {0xA5}).value(), "1.0.1._._._._._");
    record.displayType = 0x83;  // other display types make no name of 254 and 255
    EXPECT_EQ(format(record, {0xA5}).value(), "A0");
}

TEST_F(FieldFormatterTest, KindsWithoutRenderingShowOnlyTheName) {
    FieldRecord record = makeRecord(0x80, 1, 0, 1);
    record.nameTableNo = 252;
    // Record kind 1 has no value rendering, so the text is only the name with no prefix, and the
    // test reads it through .text.
    Formatted out = format(record, {0x01});
    EXPECT_EQ(out.text, " (yes)");
    EXPECT_EQ(out.result, 1);
    record.displayType = 0;
    EXPECT_EQ(format(record, {0x01}).text, "");
}

}  // namespace
}  // namespace netsift::testing
