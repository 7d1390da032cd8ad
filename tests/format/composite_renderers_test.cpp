// Every rendering of a complete field, through formatField: a table of field bytes and
// the text expected behind the line prefix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/composite_renderers.h"
#include "format_fixture.h"

namespace netsift::testing {
namespace {

// One field case: the display type, the field bytes and the expected text, with defaults of kind
// 0, a full mask, bitRange 0 and table 0.
struct RenderCase {
    const char* label;
    uint8_t displayType;
    std::vector<uint8_t> bytes;
    std::string expected;
    uint8_t recordKind = 0;
    uint8_t valueMask = 0xFF;
    uint8_t bitRange = 0;
    uint8_t nameTableNo = 0;
};

// The text's bytes without its NUL.
std::vector<uint8_t> letters(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

class RenderTest : public FormatFixture {
protected:
    // The record's length is the case's byte count. Each case must return 1 and yield the expected
    // text, and its label names it on failure.
    void check(const std::vector<RenderCase>& cases) {
        for (const RenderCase& c : cases) {
            FieldRecord record = makeRecord(c.displayType, static_cast<uint8_t>(c.bytes.size()), 0, c.recordKind);
            record.valueMask = c.valueMask;
            record.bitRange = c.bitRange;
            record.nameTableNo = c.nameTableNo;
            const Formatted out = format(record, c.bytes);
            EXPECT_EQ(out.result, 1) << c.label;
            EXPECT_EQ(out.value(), c.expected) << c.label;
        }
    }
};

// 0x0102 reads 258 big-endian and 513 little-endian. Of five bytes, type 0 keeps 00 00 00 02 and
// type 1 keeps 02 00 00 00 read little-endian, so both give 2. A 0x0F mask applies to each byte,
// so FF FF reads 0x0F0F = 3855 and C0.A8 read 0.8. Type 6 ignores the mask and shows non-printing
// bytes as dots. Mask 0x5F turns 0x80 into the 0 that ends type 7. Types 8 and 24 pad the hex to
// column 24 before the characters.
TEST_F(RenderTest, PlainDisplayTypes) {
    check({
        {"type 0 big-endian", 0, {0x01, 0x02}, "258"},
        {"type 1 little-endian", 1, {0x01, 0x02}, "513"},
        {"type 29 as type 0", 29, {0x01, 0x02}, "258"},
        {"type 0 keeps the last four bytes", 0, {0x01, 0x00, 0x00, 0x00, 0x02}, "2"},
        {"type 1 keeps the first four bytes", 1, {0x02, 0x00, 0x00, 0x00, 0x01}, "2"},
        {"type 0 masked", 0, {0xFF, 0xFF}, "3855", 0, 0x0F},
        {"type 2 masked", 2, {0xC0, 0xA8, 0x01, 0x02}, "0.8.1.2", 0, 0x0F},
        {"type 3", 3, {0x0A, 0x0B, 0x0C}, "0A.0B.0C"},
        {"type 4", 4, {0x0A, 0x0B, 0x0C}, "0C.0B.0A"},
        {"type 5 three bits shown", 5, {0xA0}, "1.0.1._._._._._", 0, 0xFF, 0x03},
        {"type 5 mask hides bits", 5, {0xFF}, "_.1.1._._._._._", 0, 0x60, 0x08},
        {"type 6 unmasked", 6, {0x41, 0x00, 0x7E, 0x7F, 0x20, 0xC1}, "A.~. .", 0, 0x0F},
        {"type 7 stops at a 0 byte", 7, {'a', 'b', 'c', 0, 'd'}, "abc"},
        {"type 7 empty", 7, {0, 'a'}, "<none>"},
        {"type 7 keeps 32", 7, letters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"), "abcdefghijklmnopqrstuvwxyzABCDEF"},
        {"type 7 masked, a 0 ends it", 7, {'a', 'b', 0x80, 'c'}, "AB", 0, 0x5F},
        {"type 8", 8, {0x41, 0x42, 0x00}, "41.42.00" + std::string(16, ' ') + "AB."},
        {"type 24 masks only the hex", 24, {0x41, 0x42}, "01.02" + std::string(19, ' ') + "AB", 0, 0x0F},
        {"types 37 and up", 37, {0x01}, ""},
    });
}

// Splits each 16-bit group into its high and low byte, in network order.
std::vector<uint8_t> ipv6(std::initializer_list<uint16_t> groups) {
    std::vector<uint8_t> bytes;
    for (uint16_t g : groups) bytes.push_back(static_cast<uint8_t>(g >> 8)), bytes.push_back(static_cast<uint8_t>(g));
    return bytes;
}

// Only a run of two or more zero groups becomes ::, choosing the longest run and, on a tie, the
// first. Groups print in lower case with no leading zeros, and an IPv4-mapped address ends in
// dotted form.
TEST_F(RenderTest, Ipv6AddressesInTheirShortestStandardText) {
    check({
        {"documentation prefix", 31, ipv6({0x2001, 0x0db8, 0, 0, 0, 0, 0, 1}), "2001:db8::1"},
        {"all zeros", 31, ipv6({0, 0, 0, 0, 0, 0, 0, 0}), "::"},
        {"loopback", 31, ipv6({0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
        {"trailing run", 31, ipv6({0xfe80, 0, 0, 0, 0, 0, 0, 0}), "fe80::"},
        {"a single zero group stays", 31, ipv6({0x2001, 0xdb8, 0, 1, 1, 1, 1, 1}), "2001:db8:0:1:1:1:1:1"},
        {"the longer of two runs", 31, ipv6({0x2001, 0, 0, 1, 0, 0, 0, 1}), "2001:0:0:1::1"},
        {"the first of equal runs", 31, ipv6({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}), "2001:db8::1:0:0:1"},
        {"no leading zeros, lower case", 31, ipv6({0xFE80, 0, 0, 0, 0x0211, 0x22FF, 0xFE33, 0x4455}), "fe80::211:22ff:fe33:4455"},
        {"IPv4-mapped", 31, ipv6({0, 0, 0, 0, 0, 0xffff, 0xc000, 0x0280}), "::ffff:192.0.2.128"},
        {"no zero group", 31, ipv6({1, 2, 3, 4, 5, 6, 7, 8}), "1:2:3:4:5:6:7:8"},
    });
}

// Every case uses kind 16 with a bitRange and reads across byte boundaries: 0x6B80 gives 0xB8 =
// 184 as the traffic class and 184 / 4 = 46 as DSCP, and type 3 shows the value in hex after 0x
// with no padding. A count past the field stops at its end, so 0xFF gives 15. Kind 15 keeps 185 in
// the low 13 bits of 0x20B9, and 185 × 8 is 1480 bytes.
TEST_F(RenderTest, BitFieldsAcrossBytes) {
    check({
        // IPv6 version 6, traffic class 0xB8 (DSCP 46, ECN 0), flow label 0x12345.
        {"traffic class", 0, {0x6B, 0x80}, "184", 16, 0xFF, 0x48},
        {"traffic class in hex", 3, {0x6B, 0x80}, "0xB8", 16, 0xFF, 0x48},
        {"flow label in hex", 3, {0x81, 0x23, 0x45}, "0x12345", 16, 0xFF, 0x40},
        {"zero in hex", 3, {0x60, 0x00}, "0x0", 16, 0xFF, 0x48},
        {"DSCP", 0, {0x6B, 0x80}, "46", 16, 0xFF, 0x46},
        {"ECN", 0, {0x6B, 0x83}, "0", 16, 0xFF, 0xA2},
        {"flow label to the field's end", 0, {0x81, 0x23, 0x45}, "74565", 16, 0xFF, 0x40},
        {"VLAN ID", 0, {0xA0, 0x64}, "100", 16, 0xFF, 0x4C},
        {"priority", 0, {0xA0, 0x64}, "5", 16, 0xFF, 0x03},
        {"a count past the field is cut to it", 0, {0xFF}, "15", 16, 0xFF, 0x4F},
        {"fragment offset in bytes", 0, {0x20, 0xB9}, "1480 bytes", 15},
    });
}

// Codes written in ASCII digits (a syslog priority "<134>" is facility 16, severity 6):
// the number alone, or its bits as a 16-bit word; bytes that spell no number show escaped.
TEST_F(RenderTest, NumbersWrittenInDigits) {
    // Type 35 reads the digits after an optional '<', up to the first other byte, and prints the
    // number even past 16 bits. With a bitRange the number is split as a 16-bit word, so 134 gives
    // 16 and 6. Bytes without a digit print as they are.
    check({
        {"in angle brackets", 35, letters("<134>"), "134"},
        {"digits up to the first other byte", 35, letters("13 x"), "13"},
        {"the largest", 35, letters("65535"), "65535"},
        {"above 16 bits", 35, letters("65536"), "65536"},
        {"six digits", 35, letters("123456"), "123456"},
        {"no digit", 35, letters("<x>"), "<x>"},
        {"facility", 35, letters("<134>"), "16", 16, 0xFF, 0x85},
        {"severity", 35, letters("<134>"), "6", 16, 0xFF, 0xD3},
        {"severity of a one-digit priority", 35, letters("<0>"), "0", 16, 0xFF, 0xD3},
        {"no number to split", 35, letters("<>"), "<>", 16, 0xFF, 0x85},
    });
}

// Counters of up to 64 bits in decimal; of a longer field the last 8 bytes count.
TEST_F(RenderTest, SixtyFourBitNumbers) {
    // 01 2A 05 F2 01 is 5000000001. With nine bytes the leading 01 is dropped, so the rest reads
    // 5. The 0x0F mask makes FF FF read 0x0F0F = 3855.
    check({
        {"one byte", 36, {0x07}, "7"},
        {"32 bits", 36, {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
        {"just past 32 bits", 36, {0x01, 0x00, 0x00, 0x00, 0x00}, "4294967296"},
        {"a billion times five, and 1", 36, {0x00, 0x00, 0x00, 0x01, 0x2A, 0x05, 0xF2, 0x01}, "5000000001"},
        {"zeros in the middle", 36, {0x00, 0x00, 0x00, 0xE8, 0xD4, 0xA5, 0x10, 0x00}, "1000000000000"},
        {"the largest", 36, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "18446744073709551615"},
        {"nine bytes: the last eight", 36, {0x01, 0, 0, 0, 0, 0, 0, 0, 0x05}, "5"},
        {"masked bytes", 36, {0xFF, 0xFF}, "3855", 0, 0x0F},
    });
}

// Kind 2 takes the high nibble of 0x45 and kind 3 the low one, followed by that count in 4-byte
// words, 5 × 4 = 20; kind 5 does the same from the high nibble of 0x50. Kind 4 keeps 13 bits, so
// 0x1FFF is 8191, and its one byte is read as the high byte: 0x21 & 0x1F = 1, giving 256. Kinds 13
// and 14 keep 4 and 10 bits. Kind 10 calls zero OK, while kind 11 calls it Failed. Kind 11 reads
// 01 02 03 04 little-endian as 67305985.
TEST_F(RenderTest, RecordKinds) {
    check({
        {"kind 2 high nibble", 0, {0x45}, "4", 2},
        {"kind 3", 0, {0x45}, "5 (20 bytes)", 3},
        {"kind 5", 0, {0x50}, "5 (20 bytes)", 5},
        {"kind 4 thirteen bits", 0, {0xFF, 0xFF}, "8191", 4},
        {"kind 4 short field reads 0", 0, {0x21}, "256", 4},
        {"kind 13", 0, {0xFF}, "15", 13},
        {"kind 14 ten bits", 0, {0xFF, 0xFF}, "1023", 14},
        {"kind 10 zero", 0, {0x00, 0x00}, "0 (OK)", 10},
        {"kind 11 zero", 0, {0x00, 0x00}, "0 (Failed)", 11},
        {"kind 10 one", 0, {0x01, 0x00}, "1 (Failed)", 10},
        {"kind 11 little-endian", 0, {0x01, 0x02, 0x03, 0x04}, "67305985 (OK)", 11},
        {"kind 10 over 5 bytes: number of 4, status of all", 0, {0, 0, 0, 0, 1}, "0 (Failed)", 10},
        {"kind 10 status replaces the looked-up name", 0x80, {0x00}, "0 (OK)", 10, 0xFF, 0, 252},
        {"kind 12 list 2", 2, {0x12}, "_._.0.ACK.0.0.SYN.0", 12, 0x3F, 0x26},
        {"kind 12 unnamed positions", 2, {0xC0}, "..0.0.0.0.0.0", 12, 0xFF, 0x08},
        {"kind 12 list 1 order", 1, {0xE0}, "MF.DF.RS._._._._._", 12, 0xFF, 0x03},
        {"kind 12 outside the range", 3, {0xFF}, "_._._._._._._._", 12, 0xFF, 0x00},
        {"kind 12 list 6", 6, {0xF0}, "CTRL.ACKR.EOM.ATTN.0.0.0.0", 12, 0xFF, 0x08},
        {"kind 12 without a list", 7, {0xFF}, "", 12, 0xFF, 0x08},
    });
}

TEST_F(RenderTest, ObjectIdentifiers) {
    check({
        {"mib2", 10, {0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00}, "mib2.1.5.0"},
        {"prv", 10, {0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37}, "prv.1.311"},
        {"exp", 10, {0x2B, 0x06, 0x01, 0x03, 0x07}, "exp.7"},
        {"inet", 10, {0x2B, 0x06, 0x01, 0x06, 0x03}, "inet.6.3"},
        {"inet alone", 10, {0x2B, 0x06, 0x01}, "inet"},
        {"mgmt alone", 10, {0x2B, 0x06, 0x01, 0x02}, "mgmt"},
        {"mib2 alone", 10, {0x2B, 0x06, 0x01, 0x02, 0x01}, "mib2"},
        {"mgmt then arc", 10, {0x2B, 0x06, 0x01, 0x02, 0x07}, "mgmt.7"},
        {"plain", 10, {0x2B, 0x0E, 0x03, 0x02}, "1.3.14.3.2"},
        {"first byte 0x55", 10, {0x55, 0x04, 0x03}, "2.5.4.3"},
        {"first byte 0", 10, {0x00}, "0.0"},
        {"first byte 0x7F", 10, {0x7F}, "3.7"},
        {"first byte masked", 10, {0xFF, 0x01}, "0.15.1", 0, 0x0F},
        {"32-bit subidentifier", 11, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, ".4294967295"},
        {"longer keeps the low 32 bits", 11, {0x81, 0x80, 0x80, 0x80, 0x80, 0x01}, ".1"},
        {"suffix", 11, {0x01, 0x00}, ".1.0"},
        {"unfinished subidentifier stops at the field end", 11, {0x05, 0x81, 0x81}, ".5.129"},
    });
}

// Type 15 takes 0x61 = 97 as 1997 and prints month-day-year, then the time. Bytes all FF and all
// zero get texts of their own, and a month of 13 or a second of 60 switches to another rendering,
// while a month and day of 0 pass. Types 16 and 17 hold the date word and time word in opposite
// order. Type 19 prints its parts unchecked, so FFFF gives 31:63:62. A name is discarded.
TEST_F(RenderTest, DatesAndTimes) {
    check({
        {"type 15", 15, {0x61, 0x0C, 0x1F, 0x17, 0x3B, 0x3B}, "12-31-1997 23:59:59"},
        {"type 15 asap", 15, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "[as soon as possible]"},
        {"type 15 any time", 15, {0, 0, 0, 0, 0, 0}, "[any time]"},
        {"type 15 month 13 falls back", 15, {0x61, 0x0D, 0x01, 0x0C, 0x00, 0x00}, "8-13-2028 00:08:24 "},
        {"type 15 second 60 falls back", 15, {0x61, 0x0C, 0x1F, 0x17, 0x3B, 0x3C}, "8-12-2028 03:56:46 "},
        {"type 15 month and day 0", 15, {0x61, 0x00, 0x00, 0x01, 0x02, 0x03}, "0-0-1997 01:02:03"},
        {"type 16", 16, {0x22, 0xE1, 0x7D, 0xAF}, "7-1-1997 15:45:30 "},
        {"type 17", 17, {0x7D, 0xAF, 0x22, 0xE1}, "7-1-1997 15:45:30 "},
        {"type 18", 18, {0x22, 0xE1}, "7-1-1997"},
        {"type 19", 19, {0x7D, 0xAF}, "15:45:30 "},
        {"type 19 unchecked", 19, {0xFF, 0xFF}, "31:63:62 "},
        {"type 16 short field reads 0", 16, {0x22, 0xE1}, "7-1-1997 00:00:00 "},
        {"name is discarded", 0x80 | 18, {0x22, 0xE1}, "7-1-1997", 0, 0xFF, 0, 250},
    });
}

// Types 27, 28 and 30 count seconds; type 28's zero is 2000-01-01 05:00:00, type 27 first clears
// the top bit, and type 30 is little-endian. A value that is zero or negative at that point prints
// as hex, masked for type 27. Type 28 prints 0x80000000 as <never>. A name follows the text in
// parentheses.
TEST_F(RenderTest, CountsOfSecondsInUtc) {
    check({
        {"type 28 epoch", 28, {0, 0, 0, 0}, "Sat Jan-01-2000 05:00:00"},
        {"type 27 top bit cleared", 27, {0x80, 0x00, 0x00, 0x01}, "Thu Jan-01-1970 00:00:01"},
        {"type 30 little-endian", 30, {0x01, 0x00, 0x00, 0x00}, "Thu Jan-01-1970 00:00:01"},
        {"type 27 late", 27, {0x7F, 0xFF, 0xFF, 0xFF}, "Tue Jan-19-2038 03:14:07"},
        {"type 28 never", 28, {0x80, 0x00, 0x00, 0x00}, "<never>"},
        {"type 28 zero after the offset", 28, {0xC7, 0x92, 0x76, 0x30}, "C7.92.76.30"},
        {"type 30 zero", 30, {0, 0, 0, 0}, "00.00.00.00"},
        {"type 27 zero is masked hex", 27, {0x80, 0, 0, 0}, "00.00.00.00", 0, 0x0F},
        {"type 30 negative", 30, {0x00, 0x00, 0x00, 0x80}, "00.00.00.80"},
        {"type 28 negative after the offset", 28, {0x7F, 0x00, 0x00, 0x00}, "7F.00.00.00"},
        {"name is kept", 0x80 | 27, {0, 0, 0, 1}, "Thu Jan-01-1970 00:00:01 (no)", 0, 0xFF, 0, 252},
        {"name follows the hex", 0x80 | 30, {0, 0, 0, 0}, "00.00.00.00 (OK)", 0, 0xFF, 0, 250},
    });
}

// Each NetBIOS letter pair gives one character, each letter minus 'A' being a nibble: "EB" is
// 0x41, 'A', and "CAAA" is a blank and a zero shown as <00>. An odd last byte is ignored, so 33
// letters give 16 characters. Type 26 writes 0x0D and bytes from 0x7F up as <xx> in lower-case
// hex.
TEST_F(RenderTest, SplitWordsNetbiosNamesAndEscapes) {
    std::vector<uint8_t> name33 = letters("EBECEDEEEFEGEHEIEJEKELEMENEOEPFAX");
    check({
        {"type 20", 20, {0x05, 0x0C}, "3.5"},
        {"type 21", 21, {0x05, 0x0C}, "5"},
        {"type 23", 23, {0x05, 0x0C}, "5"},
        {"type 22", 22, {0x05, 0x0C}, "hops:  3;  cost: 5"},
        {"type 22 maxima", 22, {0xFF, 0xFF}, "hops: 63;  cost: 1023"},
        {"type 20 named", 0x80 | 20, {0x05, 0x0C}, "3.5 (yes)", 0, 0xFF, 0, 252},
        {"netbios letters", 25, letters("EBEC"), "AB"},
        {"netbios blank and zero", 25, letters("CAAA"), " <00>"},
        {"netbios odd byte ignored", 25, name33, "ABCDEFGHIJKLMNOP"},
        {"netbios one byte", 25, letters("E"), ""},
        {"netbios name discarded", 0x80 | 25, letters("EB"), "A", 0, 0xFF, 0, 250},
        {"escaped", 26, {0x41, 0x0D, 0x42}, "A<0d>B"},
        {"escaped high bytes", 26, {0x7E, 0x7F, 0x80, 0xFF}, "~<7f><80><ff>"},
        {"escaped name discarded", 0x80 | 26, {0x41}, "A", 0, 0xFF, 0, 250},
    });
}

// 255 zero bytes in types 8, 26 and 11 give more text than the line holds, and each rendering
// stops at 511 characters. The escaped text still starts with whole <00> units.
TEST_F(RenderTest, LongRenderingsAreCutAtTheEndOfTheLineText) {
    const std::vector<uint8_t> zeros(255, 0x00);
    for (uint8_t type : {uint8_t{8}, uint8_t{26}, uint8_t{11}}) {
        const Formatted out = format(makeRecord(type, 255), zeros);
        EXPECT_EQ(out.result, 1);
        EXPECT_EQ(out.text.size(), 511u) << int{type};
    }
    const Formatted escaped = format(makeRecord(26, 255), zeros);
    EXPECT_EQ(escaped.value().substr(0, 8), "<00><00>");
}

}  // namespace
}  // namespace netsift::testing
