// Walking the parse graph for one frame. Nothing in the section is
// trusted beyond what the load checked: every state, edge and template number was found
// in range there, and every frame read goes through the view, which reads 0 outside the
// frame. A walk ends after kMaxVisits states in all, when a position would leave the
// frame or not move forward, and at every bound.
#include "dissect/parse_graph.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/field_record.h"
#include "files/graph_format.h"
#include "files/name_lookup.h"

namespace netsift {

namespace {

using namespace graph;

uint16_t u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32At(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24; }

struct Expr {
    uint8_t width;
    int8_t at;
    uint16_t scale;
    int16_t add;
    uint16_t mask;
};

Expr exprAt(const uint8_t* p) {
    return Expr{p[0], static_cast<int8_t>(p[1]), u16At(p + 2), static_cast<int16_t>(u16At(p + 4)), u16At(p + 6)};
}

// Reads width big-endian bytes (0 outside the frame).
uint32_t readValue(const GraphWalk& walk, int position, uint8_t width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | walk.at(position + i);
    return value;
}

// The bytes a DNS-encoded name takes where it stands: its labels and the zero byte, or
// its labels and a two-byte pointer. 0 when it does not end before the bound or holds a
// label type other than a length or a pointer. Each step moves forward, so the loop ends.
int64_t nameLength(const GraphWalk& walk, int start, int bound) {
    for (int p = start; p < bound;) {
        const uint8_t length = walk.at(p);
        if (length == 0) return p + 1 - start;
        if ((length & 0xC0) == 0xC0) return p + 2 <= bound ? p + 2 - start : 0;
        if (length & 0xC0) return 0;
        p += length + 1;
    }
    return 0;
}

// A BER identifier (one byte) and its definite length: the short form, or 0x81-0x84 and
// that many length bytes. 0 for the indefinite form, longer lengths, or a header that
// does not end before the bound.
int64_t berHeader(const GraphWalk& walk, int start, int bound) {
    if (start + 2 > bound) return 0;
    const uint8_t first = walk.at(start + 1);
    if (first < 0x80) return 2;
    const int count = first & 0x7F;
    if (count == 0 || count > 4 || start + 2 + count > bound) return 0;
    return 2 + count;
}

int64_t berSize(const GraphWalk& walk, int start, int bound) {
    const int64_t header = berHeader(walk, start, bound);
    if (header == 0) return 0;
    const uint8_t first = walk.at(start + 1);
    const int64_t content = first < 0x80 ? first : readValue(walk, start + 2, static_cast<uint8_t>(first & 0x7F));
    return header + content;
}

// A text line up to its LF, with it or without it (and a CR before it).
int64_t lineLength(const GraphWalk& walk, int start, int bound, bool withEnd) {
    for (int p = start; p < bound; ++p) {
        if (walk.at(p) != '\n') continue;
        if (withEnd) return p + 1 - start;
        return (p > start && walk.at(p - 1) == '\r' ? p - 1 : p) - start;
    }
    return 0;
}

// A BGP AS path read with 2-byte AS numbers: segments of a type 1 to 4, a count and that
// many numbers, which must end exactly at the bound (a path of 4-byte numbers read so
// almost never does). 0 otherwise, and for an empty path. Each segment moves forward.
int64_t as2PathLength(const GraphWalk& walk, int start, int bound) {
    int p = start;
    while (p < bound) {
        const uint8_t type = walk.at(p);
        if (type < 1 || type > 4) return 0;
        p += 2 + 2 * walk.at(p + 1);
    }
    return p == bound ? p - start : 0;
}

// The value of an expression at position; fromFrame tells whether it read the frame.
int64_t evaluate(const Expr& e, const GraphWalk& walk, int position, int bound, bool& fromFrame) {
    fromFrame = false;
    const int at = position + e.at;
    int64_t value = 0;
    switch (e.width) {
    case kExprConstant: return e.add;
    case kExprRest: return bound - position;
    case 1: case 2: case 3: case 4:
        value = readValue(walk, at, e.width);
        if (e.mask != 0) value &= e.mask;
        break;
    case kExprName: value = nameLength(walk, at, bound); break;
    case kExprBerHeader: value = berHeader(walk, at, bound); break;
    case kExprBerSize: value = berSize(walk, at, bound); break;
    case kExprLine: value = lineLength(walk, at, bound, true); break;
    case kExprLineText: value = lineLength(walk, at, bound, false); break;
    case kExprAs2Path: value = as2PathLength(walk, at, bound); break;
    default: return 0;
    }
    fromFrame = true;
    return value * e.scale + e.add;
}

// Template memory.

[[gnu::noinline]] void keepTemplate(KeptTemplates& kept, uint32_t id) {
    // With no room left, the fields that follow belong to no template.
    kept.open = kept.templateCount < kMaxKeptTemplates;
    if (!kept.open) return;
    const unsigned t = kept.templateCount++;
    kept.ids[t] = static_cast<uint16_t>(id);
    kept.firstField[t] = kept.fieldsUsed;
    kept.fieldCount[t] = 0;
}

[[gnu::noinline]] void keepField(KeptTemplates& kept, uint16_t type, uint16_t length) {
    if (!kept.open) return;
    const unsigned t = kept.templateCount - 1u;
    if (kept.fieldsUsed == kMaxKeptFields) {
        // A template is kept whole or not at all: without fields it is never recalled.
        kept.fieldCount[t] = 0;
        kept.open = false;
        return;
    }
    kept.types[kept.fieldsUsed] = type;
    kept.lengths[kept.fieldsUsed] = length;
    ++kept.fieldsUsed;
    ++kept.fieldCount[t];
}

// The template last kept under id, when it is whole and has fields; otherwise -1 (an
// earlier one of the same ID was replaced by it).
int keptTemplate(const KeptTemplates& kept, uint32_t id) {
    for (int t = kept.templateCount - 1; t >= 0; --t)
        if (kept.ids[t] == id) return kept.fieldCount[t] != 0 ? t : -1;
    return -1;
}

struct FieldExtent {
    int start;  // the value's first byte, behind a variable length's own bytes
    int length;
};

// A field of its kept length, or of the length in front of it when that is variable (one
// byte, or 255 and two more); false when it does not end before the bound.
bool fieldExtent(const GraphWalk& walk, int position, int bound, uint16_t keptLength, FieldExtent& field) {
    int header = 0, length = keptLength;
    if (keptLength == kVariableLength) {
        header = 1;
        length = walk.at(position);
        if (length == 255) {
            header = 3;
            length = static_cast<int>(readValue(walk, position + 1, 2));
        }
    }
    field = {position + header, length};
    return field.start + length <= bound;
}

// Records 1 and on of the prototypes template, in order: the first whose offset is the
// field's type (-1: any type) and whose length is the field's (0: any length).
const FieldRecord* prototypeFor(const TemplateEntry& prototypes, uint16_t type, int length) {
    for (unsigned r = 1; r < prototypes.recordCount; ++r) {
        const FieldRecord& p = prototypes.records[r];
        const bool typeMatches = p.frameOffset == -1 || static_cast<uint16_t>(p.frameOffset) == type;
        if (typeMatches && (p.byteLength == 0 || p.byteLength == length)) return &p;
    }
    return nullptr;
}

// A prototype without a name takes the type's name from the table in the first record's
// name table byte (top type bit clear; 0 is no table), or "Type N" / "PEN type N" (an
// enterprise's own type).
void nameField(const GraphWalk& walk, const FieldRecord& first, uint16_t type, FieldRecord& record) {
    if (record.fieldName[0] != '\0') return;
    const char* name = nullptr;
    if (walk.data && first.nameTableNo != 0 && !(type & 0x8000)) {
        const uint8_t key[2] = {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
        name = lookupName(*walk.data, key, sizeof key, recordNameTable(*walk.data, first));
    }
    char composed[sizeof record.fieldName];
    if (!name) {
        std::snprintf(composed, sizeof composed, (type & 0x8000) ? "PEN type %u" : "Type %u", type & 0x7FFFu);
        name = composed;
    }
    std::strncpy(record.fieldName, name, sizeof record.fieldName - 1);
    record.fieldName[sizeof record.fieldName - 1] = '\0';
}

// The records of the template kept under id, from position while whole ones remain before
// the bound: each opens with the prototypes' first record, then one record a field (none
// for a field of no bytes or without a prototype). Returns where the last whole record
// ends, or -1 when no whole template is kept under id or the prototypes are missing.
// Kept out of the walk's loop, which every frame runs: the loop stays small enough for
// its per-state steps to be inlined.
[[gnu::noinline]] int recallRecords(const LoadedGraph& loaded, uint16_t prototypesNumber, uint32_t id, int position, int bound,
                  const GraphWalk& walk, const GraphAppender& appender) {
    const int t = keptTemplate(walk.kept, id);
    TemplateEntry prototypes;
    if (t < 0 || !graphTemplate(loaded, prototypesNumber, prototypes) || prototypes.recordCount < 2) return -1;
    const unsigned first = walk.kept.firstField[t], count = walk.kept.fieldCount[t];
    FieldExtent fields[kMaxKeptFields];
    while (position < bound) {
        int end = position;
        for (unsigned f = 0; f < count && end >= 0; ++f)
            end = fieldExtent(walk, end, bound, walk.kept.lengths[first + f], fields[f]) ? fields[f].start + fields[f].length
                                                                                          : -1;
        // A record cut by the bound (or one of no bytes, which would not move) is where
        // the records end: what is left is padding.
        if (end <= position) break;
        if (appender.appendRecord(appender.context, prototypes.records[0], position) == 0) break;
        for (unsigned f = 0; f < count; ++f) {
            const FieldExtent& field = fields[f];
            const uint16_t type = walk.kept.types[first + f];
            const FieldRecord* prototype = prototypeFor(prototypes, type, field.length);
            if (!prototype || field.length == 0) continue;
            FieldRecord record = *prototype;
            record.frameOffset = 0;
            record.byteLength = static_cast<uint8_t>(std::min(field.length, 255));
            nameField(walk, prototypes.records[0], type, record);
            appender.appendRecord(appender.context, record, field.start);
        }
        position = end;
    }
    return position;
}

uint16_t nextByEdges(const LoadedGraph& loaded, const uint8_t* state, uint32_t selector) {
    const unsigned first = u16At(state + kStateFirstEdge), count = u16At(state + kStateEdgeCount);
    for (unsigned k = 0; k < count; ++k) {
        const uint8_t* edge = loaded.edges + (first + k) * kEdgeBytes;
        if (u32At(edge) == selector) return u16At(edge + 4);
    }
    return u16At(state + kStateNext);
}

}  // namespace

namespace {
uint16_t entryState(const LoadedGraph& loaded, uint8_t point, uint32_t key, uint8_t flags) {
    for (unsigned i = 0; i < loaded.entryCount; ++i) {
        const uint8_t* e = loaded.entries + i * kEntryBytes;
        if (e[0] == point && e[1] == flags && u32At(e + 2) == key) return u16At(e + 6);
    }
    return kNoState;
}

// The selector a state reads at position, before any list or length check.
uint32_t selectorOf(const uint8_t* state, const GraphWalk& walk, int position) {
    if (state[kStateFlags] & kFlagSelectSaved) return walk.saved;
    const uint8_t width = state[kStateSelectWidth];
    if (width == kSelectConstant) return u32At(state + kStateSelectMask);
    if (width == 0) return 0;
    const uint32_t value = readValue(walk, position + static_cast<int8_t>(state[kStateSelectAt]), width);
    return (value & u32At(state + kStateSelectMask)) >> state[kStateSelectShift];
}

bool hasEdge(const LoadedGraph& loaded, const uint8_t* state, uint32_t selector) {
    const unsigned first = u16At(state + kStateFirstEdge), count = u16At(state + kStateEdgeCount);
    for (unsigned k = 0; k < count; ++k)
        if (u32At(loaded.edges + (first + k) * kEdgeBytes) == selector) return true;
    return false;
}

GraphResult walkFrom(const LoadedGraph& loaded, uint16_t current, int position, int bound, GraphWalk& walk,
                     const GraphAppender& appender);
}  // namespace

bool hasParseGraphEntry(const LoadedGraph& graph, uint8_t point, uint32_t key) {
    return entryState(graph, point, key, 0) != kNoState;
}

GraphResult runParseGraph(const LoadedGraph& loaded, uint8_t point, uint32_t key, int position, int bound, GraphWalk& walk,
                          const GraphAppender& appender) {
    GraphResult result;
    result.position = position;
    const uint16_t current = entryState(loaded, point, key, 0);
    if (current == kNoState) return result;
    return walkFrom(loaded, current, position, bound, walk, appender);
}

GraphResult runParseGraphWildcard(const LoadedGraph& loaded, uint8_t point, int position, int bound, GraphWalk& walk,
                                  const GraphAppender& appender) {
    GraphResult result;
    result.position = position;
    const uint16_t current = entryState(loaded, point, 0, kEntryWildcard);
    if (current == kNoState || position >= std::min(bound, walk.decodableEnd)) return result;
    const uint8_t* state = loaded.states + std::size_t{current} * kGraphStateBytes;
    if (!hasEdge(loaded, state, selectorOf(state, walk, position))) return result;
    return walkFrom(loaded, current, position, bound, walk, appender);
}

namespace {
GraphResult walkFrom(const LoadedGraph& loaded, uint16_t current, int position, int bound, GraphWalk& walk,
                     const GraphAppender& appender) {
    GraphResult result;
    result.entered = true;
    walk.kept.templateCount = 0;
    walk.kept.fieldsUsed = 0;
    walk.kept.open = false;

    // Positions never leave the frame as the view sees it, nor the decodable end.
    const int frameEnd = std::max(0, walk.frame.length - walk.shift);
    bound = std::min({bound, frameEnd, walk.decodableEnd});
    int bounds[kMaxDepth];
    unsigned depth = 0;

    while (current != kNoState && walk.visitsLeft > 0 && position >= 0 && position <= bound) {
        --walk.visitsLeft;
        const uint8_t* state = loaded.states + std::size_t{current} * kGraphStateBytes;
        const uint8_t flags = state[kStateFlags];

        if (flags & kFlagList) {
            const int need = std::max<int>(1, state[kStateNeed]);
            if (position + need > bound) {
                // A list never takes the position back: an element that ran past the
                // end its header gave ends the walk.
                if (position > bound) break;
                position = bound;
                if (depth > 0) bound = bounds[--depth];
                current = u16At(state + kStateListEnd);
                continue;
            }
        }

        const uint32_t selector = selectorOf(state, walk, position);
        if (flags & kFlagSave) walk.saved = selector;

        // The advance and a new bound are checked before anything is shown: a length
        // read from the frame that would not move forward (or is below the state's
        // minimum), or that would pass the bound, is not this state's to describe.
        const int64_t minimum = std::max<int64_t>(1, state[kStateMinimum]);
        const Expr advance = exprAt(state + kStateAdvance);
        const Expr enter = exprAt(state + kStateEnter);
        bool fromFrame = false;
        int64_t step = 0, inner = 0;
        bool bad = false;
        if (advance.width != kExprAbsent) {
            step = evaluate(advance, walk, position, bound, fromFrame);
            bad = (fromFrame && step < minimum) || step < 0 || position + step > bound;
        }
        if (enter.width != kExprAbsent) {
            inner = evaluate(enter, walk, position, bound, fromFrame);
            bad = bad || (fromFrame && (inner < minimum || position + inner > bound)) || inner < 0;
        }
        if (bad) {
            current = u16At(state + kStateBad);
            continue;
        }

        if (flags & kFlagMark) walk.mark = position;
        if (flags & kFlagKeepTemplate) keepTemplate(walk.kept, selector);
        if (flags & kFlagKeepField)
            keepField(walk.kept, static_cast<uint16_t>(readValue(walk, position, 2)),
                      static_cast<uint16_t>(readValue(walk, position + 2, 2)));
        const uint16_t templateNumber = u16At(state + kStateTemplate);
        if (templateNumber != kNoTemplate && !(flags & kFlagRecall)) {
            const uint16_t appended = appender.append(appender.context, templateNumber, position);
            const Expr length = exprAt(state + kStateLength);
            if (appended != 0 && length.width != kExprAbsent) {
                bool ignored;
                const int64_t value = evaluate(length, walk, position, bound, ignored);
                appender.setLastLength(appender.context, static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255)));
            }
        }

        const Expr decodable = exprAt(state + kStateDecodable);
        if (decodable.width != kExprAbsent) {
            bool ignored;
            const int64_t end = position + evaluate(decodable, walk, position, bound, ignored);
            if (end >= position && end < walk.decodableEnd) {
                walk.decodableEnd = static_cast<int>(end);
                bound = std::min<int>(bound, walk.decodableEnd);
                for (unsigned d = 0; d < depth; ++d) bounds[d] = std::min(bounds[d], walk.decodableEnd);
            }
        }

        if (enter.width != kExprAbsent) {
            if (depth == kMaxDepth) break;
            bounds[depth++] = bound;
            bound = static_cast<int>(std::clamp<int64_t>(position + inner, position, bound));
        }

        position += static_cast<int>(step);
        if (flags & kFlagRecall) {
            const int end = recallRecords(loaded, templateNumber, selector, position, bound, walk, appender);
            if (end < 0) {
                current = u16At(state + kStateBad);
                continue;
            }
            position = end;
        }
        if (const uint8_t handoff = state[kStateHandoff]; handoff != kHandoffNone) {
            if (walk.handoffsLeft == 0) break;
            --walk.handoffsLeft;
            result.handoff = handoff;
            result.value = selector;
            break;
        }
        current = nextByEdges(loaded, state, selector);
    }
    result.position = position;
    return result;
}
}  // namespace

}  // namespace netsift
