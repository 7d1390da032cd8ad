// The bytes of PROTOCOL.PTC and SYSTEM.BIN: writing them from the model and reading
// them back for dumps.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data_model.h"
#include "source_text.h"

namespace netsift::data {

using Bytes = std::vector<uint8_t>;

// The library's store for the descriptions, counted in its 64-bit layout (8-byte
// references, 9-byte template entries), which needs more room than the 32-bit one.
inline constexpr std::size_t kDescriptionStore = 100000;
inline constexpr std::size_t kNameStore = 100000;
inline constexpr std::size_t kNameTableLimit = 65535;

// Bytes the loaded descriptions take in the library's store.
std::size_t descriptionStoreBytes(const ProtocolDescriptions& descriptions);

// Fails (with a message in error) only when a string block exceeds 65535 bytes.
bool encodeProtocolFile(const ProtocolDescriptions& descriptions, Bytes& file, std::string& error);
bool decodeProtocolFile(std::span<const uint8_t> file, ProtocolDescriptions& descriptions, std::string& error);

// One table as the lookups read it (unscrambled): header node, balanced search tree of
// nodes in key order, deduplicated names behind the nodes.
Bytes encodeNameTable(const NameTableSource& table);
Bytes encodeNameFile(const std::vector<NameTableSource>& tables);
bool decodeNameFile(std::span<const uint8_t> file, std::vector<NameTableSource>& tables, std::string& error);

// Which of the two files the bytes are, by their header words.
enum class DataFileKind { protocol, names, unknown };
DataFileKind dataFileKind(std::span<const uint8_t> file);

}  // namespace netsift::data
