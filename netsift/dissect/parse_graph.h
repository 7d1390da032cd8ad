// The parse graph: where the fixed rules end, dissection goes on by states read from the
// graph section of PROTOCOL.PTC (loaded with the descriptions, files/parse_graph_file.cpp).
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/frame_access.h"
#include "files/data_files.h"
#include "files/graph_format.h"

namespace netsift {

// The templates a message has described so far, for its later records (template memory).
// Only the counts start each walk at 0; the arrays are read below them.
struct KeptTemplates {
    uint16_t ids[graph::kMaxKeptTemplates];
    uint16_t firstField[graph::kMaxKeptTemplates];
    uint16_t fieldCount[graph::kMaxKeptTemplates];  // 0 once a field of it found no room
    uint16_t types[graph::kMaxKeptFields];
    uint16_t lengths[graph::kMaxKeptFields];
    uint8_t templateCount = 0;
    uint16_t fieldsUsed = 0;
    bool open = false;  // the last template takes the field specifiers that follow
};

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
    const DataFiles* data = nullptr;  // names the fields of recalled records
    KeptTemplates kept;       // emptied at each entry into the graph

    uint8_t at(int position) const { return frame.at(shift + position); }
};

// Appends a template at a displacement and tells how many records it appended; sets the
// byte length of the list's last record.
struct GraphAppender {
    void* context;
    uint16_t (*append)(void* context, uint16_t templateNumber, int displacement);
    void (*setLastLength)(void* context, uint8_t byteLength);
    // Appends one record made by the walk (a recalled record's field) at a displacement.
    uint16_t (*appendRecord)(void* context, const FieldRecord& record, int displacement);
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
