// The 16-bit option word built from a request's switches and detail level; the
// dissector, the renderers and the walk all read it.
#pragma once

#include <cstdint>

namespace netsift::OptionWord {
constexpr uint16_t levelMask = 0x07;   // exactly one of 0x01, 0x02, 0x04: the visibility mask
constexpr uint16_t titles = 0x08;      // layer banners
constexpr uint16_t separators = 0x10;  // blank lines before layers, separator fields, lead lines
constexpr uint16_t payload = 0x20;     // the trailing payload record is shown
}  // namespace netsift::OptionWord
