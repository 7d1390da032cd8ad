// The parse graph's directives (entry, state, on): parsing them from the protocol
// sources, writing and reading the section of PROTOCOL.PTC, and writing them back out.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "data_model.h"
#include "source_text.h"

namespace netsift::data {

struct GraphLine {
    const SourceFile* file;
    const SourceLine* line;
};

// Which template numbers, fixed or the graph's own, have a template line with fields.
using DefinedTemplates = std::array<bool, graph::kMaxTemplateNumber + 1>;

// Builds the graph from its lines, in source order. A state may only append a template
// that definedTemplates names.
GraphSection parseGraphLines(const std::vector<GraphLine>& lines, const DefinedTemplates& definedTemplates,
                             Diagnostics& errors);

// The section's bytes in the library's store (the section without its header).
std::size_t graphStoreBytes(const GraphSection& graph);

void encodeGraphSection(const GraphSection& graph, std::vector<uint8_t>& out);
// Reads a section at the start of bytes; false with a message when it is not sound.
bool decodeGraphSection(std::span<const uint8_t> bytes, GraphSection& graph, std::string& error);

std::string graphSourceText(const GraphSection& graph);

// A number as a person writes it in a key: decimal or 0x hexadecimal. A decimal with a
// leading zero ("0800") reads differently to different people and is refused.
std::optional<long> parseKeyNumber(std::string_view text);

}  // namespace netsift::data
