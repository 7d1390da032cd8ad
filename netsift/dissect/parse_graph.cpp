// Walking the parse graph for one frame. Nothing in the section is
// trusted beyond what the load checked: every state, edge and template number was found
// in range there, and every frame read goes through the view, which reads 0 outside the
// frame. A walk ends after kMaxVisits states in all, when a position would leave the
// frame or not move forward, and at every bound.
#include "dissect/parse_graph.h"

#include <algorithm>
#include <cstring>

#include "files/field_record.h"
#include "files/graph_format.h"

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
};

Expr exprAt(const uint8_t* p) {
    return Expr{p[0], static_cast<int8_t>(p[1]), u16At(p + 2), static_cast<int16_t>(u16At(p + 4))};
}

// Reads width big-endian bytes (0 outside the frame).
uint32_t readValue(const GraphWalk& walk, int position, uint8_t width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | walk.at(position + i);
    return value;
}

// The value of an expression at position; fromFrame tells whether it read the frame.
int64_t evaluate(const Expr& e, const GraphWalk& walk, int position, int bound, bool& fromFrame) {
    fromFrame = false;
    switch (e.width) {
    case kExprConstant: return e.add;
    case kExprRest: return bound - position;
    case 1: case 2: case 4:
        fromFrame = true;
        return static_cast<int64_t>(readValue(walk, position + e.at, e.width)) * e.scale + e.add;
    default: return 0;
    }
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
uint16_t entryState(const LoadedGraph& loaded, uint8_t point, uint32_t key) {
    for (unsigned i = 0; i < loaded.entryCount; ++i) {
        const uint8_t* e = loaded.entries + i * kEntryBytes;
        if (e[0] == point && u32At(e + 2) == key) return u16At(e + 6);
    }
    return kNoState;
}
}  // namespace

bool hasParseGraphEntry(const LoadedGraph& graph, uint8_t point, uint32_t key) {
    return entryState(graph, point, key) != kNoState;
}

GraphResult runParseGraph(const LoadedGraph& loaded, uint8_t point, uint32_t key, int position, int bound, GraphWalk& walk,
                          const GraphAppender& appender) {
    GraphResult result;
    result.position = position;
    uint16_t current = entryState(loaded, point, key);
    if (current == kNoState) return result;
    result.entered = true;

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

        uint32_t selector = 0;
        if (flags & kFlagSelectSaved) {
            selector = walk.saved;
        } else if (const uint8_t width = state[kStateSelectWidth]; width == kSelectConstant) {
            selector = u32At(state + kStateSelectMask);
        } else if (width != 0) {
            selector = readValue(walk, position + static_cast<int8_t>(state[kStateSelectAt]), width);
            selector = (selector & u32At(state + kStateSelectMask)) >> state[kStateSelectShift];
        }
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

        const uint16_t templateNumber = u16At(state + kStateTemplate);
        if (templateNumber != kNoTemplate) {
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

}  // namespace netsift
