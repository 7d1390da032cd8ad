// Loading the graph section of PROTOCOL.PTC. Nothing in it is trusted: a section whose
// counts pass the limits, whose bytes are all there, whose every state, edge, entry and
// template number is in range and whose templates' records all lie in its record block is
// taken; any other is ignored whole.
#include <cstring>
#include <initializer_list>

#include "base/little_endian.h"
#include "files/data_files.h"
#include "files/field_record.h"
#include "files/graph_format.h"

namespace netsift {

namespace {

using namespace graph;

// Only the expression's first byte, its width or kind, is checked: it must be kExprAbsent, a byte
// width from 1 to 4, or a kind from kExprConstant to kLastExprKind, so a width of 0 or 5 is
// refused.
bool exprSound(const uint8_t* p) {
    const uint8_t width = p[0];
    return width == kExprAbsent || (width >= 1 && width <= 4) || (width >= kExprConstant && width <= kLastExprKind);
}

// kNoState stands for no link and is always accepted; any other number must name a state of this
// section.
bool stateNumberSound(uint16_t number, uint16_t stateCount) { return number == kNoState || number < stateCount; }

// A single bad state, edge, entry or template slot refuses the whole section.
bool sectionSound(const LoadedGraph& g) {
    for (unsigned i = 0; i < g.stateCount; ++i) {
        const uint8_t* s = g.states + i * kGraphStateBytes;
        const uint16_t templateNumber = wordAt(s + kStateTemplate);
        // Graph templates are numbered after the fixed ones, so a state may name any number below
        // kTemplateCount plus this section's template count.
        if (templateNumber != kNoTemplate && templateNumber >= kTemplateCount + g.templateCount) return false;
        if (s[kStateHandoff] > kLastHandoff) return false;
        const uint8_t width = s[kStateSelectWidth];
        // A select width of 3 is refused, like any other value outside 0, 1, 2, 4 and
        // kSelectConstant.
        if (width != 0 && width != 1 && width != 2 && width != 4 && width != kSelectConstant) return false;
        if (s[kStateSelectShift] > 31) return false;
        const unsigned first = wordAt(s + kStateFirstEdge), count = wordAt(s + kStateEdgeCount);
        // Both words are at most 65535 and are added as unsigned, so the sum cannot wrap; with
        // first 10, count 5 and 14 edges the sum 15 is refused.
        if (first + count > g.edgeCount) return false;
        for (unsigned at : {kStateNext, kStateListEnd, kStateBad})
            if (!stateNumberSound(wordAt(s + at), g.stateCount)) return false;
        for (unsigned at : {kStateLength, kStateEnter, kStateAdvance, kStateDecodable})
            if (!exprSound(s + at)) return false;
    }
    for (unsigned i = 0; i < g.edgeCount; ++i)
        if (!stateNumberSound(wordAt(g.edges + i * kEdgeBytes + 4), g.stateCount)) return false;
    for (unsigned i = 0; i < g.entryCount; ++i) {
        const uint8_t* e = g.entries + i * kEntryBytes;
        // The entry's state is held to a plain bound, so it must be a number below stateCount.
        if (e[1] > kEntryWildcard || wordAt(e + 6) >= g.stateCount) return false;
    }
    for (unsigned i = 0; i < g.templateCount; ++i) {
        const uint8_t* t = g.templates + i * kTemplateSlotBytes;
        const unsigned count = wordAt(t), first = wordAt(t + 2);
        // With count capped this way, graphTemplate can narrow the count to a byte.
        if (count > kMaxRecordsPerTemplate || first + count > g.recordCount) return false;
    }
    return true;
}

}  // namespace

GraphLoad loadParseGraph(LoadedGraph& graph, std::FILE* file, uint8_t* store, std::size_t room) {
    // Clearing first means every return except the loaded one leaves no graph behind.
    graph = {};
    if (!file || !store) return GraphLoad::none;
    uint8_t header[kSectionHeaderBytes];
    const std::size_t headerRead = std::fread(header, 1, sizeof header, file);
    // A file that ends cleanly after the templates simply has no graph; a header only partly there
    // is unsound.
    if (headerRead == 0) return GraphLoad::none;
    if (headerRead != sizeof header) return GraphLoad::unsound;
    if (std::memcmp(header, kSectionMark, sizeof kSectionMark) != 0 || wordAt(header + 8) != kSectionVersion)
        return GraphLoad::unsound;
    LoadedGraph g;
    g.stateCount = wordAt(header + 10);
    g.edgeCount = wordAt(header + 12);
    g.entryCount = wordAt(header + 14);
    g.templateCount = wordAt(header + 16);
    g.recordCount = wordAt(header + 18);
    // recordCount has no limit of its own; the room check below bounds it with the rest.
    if (g.stateCount > kMaxStates || g.edgeCount > kMaxEdges || g.entryCount > kMaxEntries ||
        g.templateCount > kMaxGraphTemplates)
        return GraphLoad::unsound;
    const std::size_t bytes = std::size_t{g.stateCount} * kGraphStateBytes + std::size_t{g.edgeCount} * kEdgeBytes +
                              std::size_t{g.entryCount} * kEntryBytes + std::size_t{g.templateCount} * kTemplateSlotBytes +
                              std::size_t{g.recordCount} * kRecordBytes;
    // The size is compared with room before reading, so the store is never written past its end; a
    // short read refuses the section.
    if (bytes > room || std::fread(store, 1, bytes, file) != bytes) return GraphLoad::unsound;
    // The five blocks lie back to back in file order: states, edges, entries, templates, then
    // records.
    g.states = store;
    g.edges = g.states + std::size_t{g.stateCount} * kGraphStateBytes;
    g.entries = g.edges + std::size_t{g.edgeCount} * kEdgeBytes;
    g.templates = g.entries + std::size_t{g.entryCount} * kEntryBytes;
    g.records = g.templates + std::size_t{g.templateCount} * kTemplateSlotBytes;
    // Only a sound section is copied into graph, so a caller never sees one that is half checked.
    if (!sectionSound(g)) return GraphLoad::unsound;
    graph = g;
    return GraphLoad::loaded;
}

bool graphTemplate(const LoadedGraph& graph, unsigned templateNumber, TemplateEntry& entry) {
    // Numbers below kTemplateCount belong to the fixed templates of the description store.
    // Checking them first keeps the unsigned subtraction from wrapping, so kTemplateCount + 2 maps
    // to slot 2.
    if (templateNumber < kTemplateCount || templateNumber - kTemplateCount >= graph.templateCount) return false;
    const uint8_t* slot = graph.templates + (templateNumber - kTemplateCount) * kTemplateSlotBytes;
    // The load kept the count within a byte and the records inside the record block.
    entry.recordCount = static_cast<uint8_t>(wordAt(slot));
    // The slot's second word is the index of its first record in the record block.
    entry.records = reinterpret_cast<const FieldRecord*>(graph.records + std::size_t{wordAt(slot + 2)} * kRecordBytes);
    return true;
}
}  // namespace netsift
