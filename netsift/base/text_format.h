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

// "%u", "%lu", "%1u".
inline void appendUnsigned(LineText& text, uint32_t value) {
    char digits[10];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char* digit = digits; digit != end; ++digit) text.push(*digit);
}

// "%d" with a minimum width: "%3d" with fill ' ' (blanks before the sign), "%04d" with
// fill '0' (zeros after the sign).
inline void appendSigned(LineText& text, int32_t value, int width = 0, char fill = ' ') {
    char digits[10];
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    const char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const int length = static_cast<int>(end - digits) + (value < 0 ? 1 : 0);
    if (fill != '0')
        for (int i = length; i < width; ++i) text.push(' ');
    if (value < 0) text.push('-');
    if (fill == '0')
        for (int i = length; i < width; ++i) text.push('0');
    for (const char* digit = digits; digit != end; ++digit) text.push(*digit);
}

// "%02X" (or "%02x" with HexCase::lower) of one byte.
inline void appendHexByte(LineText& text, uint8_t byte, HexCase letters = HexCase::upper) {
    const char* digits = letters == HexCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    const char pair[2] = {digits[byte >> 4], digits[byte & 0x0F]};
    text.append({pair, 2});
}

// "%-W.Ws" into a column of width bytes that holds blanks: at most width characters of a
// NUL-terminated text (no NUL is written). Columns are a few characters wide, too few
// for a call to the string functions to pay.
inline void writeColumn(char* column, const char* value, std::size_t width) {
    for (std::size_t i = 0; i < width && value[i] != '\0'; ++i) column[i] = value[i];
}

}  // namespace netsift
