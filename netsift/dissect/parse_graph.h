// The parse graph: where the fixed rules end, dissection goes on by states read from the
// graph section of PROTOCOL.PTC (loaded with the descriptions, files/parse_graph_file.cpp).
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/frame_access.h"
#include "files/data_files.h"

namespace netsift {

// One frame's walk through the graph, kept by the dissector and passed along. Positions
// are those of the dissector's view: frame byte shift + k is position k.
struct GraphWalk {
    FrameView frame;
    int shift = 0;
    int decodableEnd = 0;     // in view positions; a state may lower it
    uint16_t visitsLeft = 0;  // set by the dissector for each frame
    uint8_t handoffsLeft = 0;
    uint32_t saved = 0;       // the value a state kept for a later one
    int mark = 0;             // where the message starts that name pointers count from

    uint8_t at(int position) const { return frame.at(shift + position); }
};

// Appends a template at a displacement and tells how many records it appended; sets the
// byte length of the list's last record.
struct GraphAppender {
    void* context;
    uint16_t (*append)(void* context, uint16_t templateNumber, int displacement);
    void (*setLastLength)(void* context, uint8_t byteLength);
};

struct GraphResult {
    bool entered = false;   // an entry matched the key
    uint8_t handoff = 0;    // graph::Handoff
    uint32_t value = 0;     // the selector handed back
    int position = 0;       // where the walk stopped or the handed-back header begins
};

// True when the graph has an entry for (point, key).
bool hasParseGraphEntry(const LoadedGraph& graph, uint8_t point, uint32_t key);

// Runs the graph from the entry (point, key) at position, never past bound.
GraphResult runParseGraph(const LoadedGraph& graph, uint8_t point, uint32_t key, int position, int bound, GraphWalk& walk,
                          const GraphAppender& appender);

// Runs the graph from the point's wildcard entry, when it has one and its state's selector
// at position has an `on` line; otherwise nothing is entered.
GraphResult runParseGraphWildcard(const LoadedGraph& graph, uint8_t point, int position, int bound, GraphWalk& walk,
                                  const GraphAppender& appender);

}  // namespace netsift
