// Exact replacements for the few printf conversions that lines are made of. Composing a
// line is the decoder's main work, and going through vsnprintf for every number, hex
// byte and column cost more than everything else together. Each helper writes the same
// characters as the conversion in its comment, through LineText, so the text is cut at
// the buffer's end exactly as before.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/line_text.h"

namespace netsift {

enum class HexCase { upper, lower };

// The digit pairs "00".."99" and each byte's two hexadecimal digits in both cases: a
// number costs one table read per two digits, a hex byte one read, and the characters
// reach the line in one append instead of a push each.
struct DigitTables {
    char decimal[100][2];
    char upper[256][2];
    char lower[256][2];
};
constexpr DigitTables makeDigitTables() {
    DigitTables t{};
    for (int i = 0; i < 100; ++i) {
        t.decimal[i][0] = static_cast<char>('0' + i / 10);
        t.decimal[i][1] = static_cast<char>('0' + i % 10);
    }
    constexpr char upperDigits[] = "0123456789ABCDEF";
    constexpr char lowerDigits[] = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
        t.upper[b][0] = upperDigits[b >> 4];
        t.upper[b][1] = upperDigits[b & 0x0F];
        t.lower[b][0] = lowerDigits[b >> 4];
        t.lower[b][1] = lowerDigits[b & 0x0F];
    }
    return t;
}
inline constexpr DigitTables kDigitTables = makeDigitTables();

// Writes the decimal digits of value so that they end at end; returns where they begin.
inline char* writeDigitsBackwards(char* end, uint32_t value) {
    while (value >= 100) {
        end -= 2;
        std::memcpy(end, kDigitTables.decimal[value % 100], 2);
        value /= 100;
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, kDigitTables.decimal[value], 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// "%u", "%lu", "%1u".
inline void appendUnsigned(LineText& text, uint32_t value) {
    char digits[10];
    const char* first = writeDigitsBackwards(digits + sizeof digits, value);
    text.append({first, static_cast<std::size_t>(digits + sizeof digits - first)});
}

// "%llu": a value past 32 bits in two steps of nine digits and the rest.
inline void appendUnsigned64(LineText& text, uint64_t value) {
    char digits[20];
    char* first = digits + sizeof digits;
    while (value > 0xFFFFFFFFu) {
        const auto low = static_cast<uint32_t>(value % 1000000000u);
        value /= 1000000000u;
        char* end = first;
        first = writeDigitsBackwards(first, low);
        while (first > end - 9) *--first = '0';
    }
    first = writeDigitsBackwards(first, static_cast<uint32_t>(value));
    text.append({first, static_cast<std::size_t>(digits + sizeof digits - first)});
}

// "%d" with a minimum width: "%3d" with fill ' ' (blanks before the sign), "%04d" with
// fill '0' (zeros after the sign).
inline void appendSigned(LineText& text, int32_t value, int width = 0, char fill = ' ') {
    char digits[10];
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    const char* first = writeDigitsBackwards(digits + sizeof digits, magnitude);
    const int count = static_cast<int>(digits + sizeof digits - first);
    const int length = count + (value < 0 ? 1 : 0);
    if (fill != '0')
        for (int i = length; i < width; ++i) text.push(' ');
    if (value < 0) text.push('-');
    if (fill == '0')
        for (int i = length; i < width; ++i) text.push('0');
    text.append({first, static_cast<std::size_t>(count)});
}

// "%02X" (or "%02x" with HexCase::lower) of one byte.
inline void appendHexByte(LineText& text, uint8_t byte, HexCase letters = HexCase::upper) {
    text.append({letters == HexCase::upper ? kDigitTables.upper[byte] : kDigitTables.lower[byte], 2});
}

// "%-W.Ws" into a column of width bytes that holds blanks: at most width characters of a
// NUL-terminated text (no NUL is written). Columns are a few characters wide, too few
// for a call to the string functions to pay.
inline void writeColumn(char* column, const char* value, std::size_t width) {
    for (std::size_t i = 0; i < width && value[i] != '\0'; ++i) column[i] = value[i];
}

}  // namespace netsift
