// The fixed parts of the two data files: header sizes, the three header words that
// identify each file, the template tag key and the stores the loaded contents fill.
// The library's loaders and the data compiler both take them from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace netsift {

// Both headers hold three little-endian words at byte 83: format, version, signature.
constexpr std::size_t kHeaderWordsAt = 83;

constexpr std::size_t kProtocolHeaderBytes = 111;
constexpr uint16_t kProtocolHeaderWords[] = {1, 0x0401, 0x49B1};
// Each template's header starts with its number XOR this key.
constexpr uint16_t kTemplateTagKey = 0x0401;

constexpr std::size_t kNameHeaderBytes = 92;
constexpr uint16_t kNameHeaderWords[] = {1, 520, 654};
constexpr std::size_t kNameTableCountAt = 89;  // one byte: the table records that follow

// The stores that hold what the files load, and the field list of a decode.
constexpr std::size_t kDescriptionBufferSize = 100000;
constexpr std::size_t kNameBufferSize = 100000;
constexpr std::size_t kFieldListBufferSize = 50000;

}  // namespace netsift
