// The parse graph between its source lines and the section of PROTOCOL.PTC.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "files/field_record.h"
#include "files/graph_format.h"

namespace netsift::data {

struct GraphExpr {
    uint8_t width = graph::kExprAbsent;
    int8_t at = 0;
    uint16_t scale = 1;
    int16_t add = 0;
    uint16_t mask = 0;  // 0: none
    bool operator==(const GraphExpr&) const = default;
};

struct GraphState {
    std::string name;  // for sources and messages; not written to the file
    uint16_t templateNumber = graph::kNoTemplate;
    uint8_t flags = 0;
    uint8_t handoff = graph::kHandoffNone;
    uint8_t selectWidth = 0;
    int8_t selectAt = 0;
    uint8_t selectShift = 0;
    uint8_t need = 0;
    uint8_t minimum = 0;
    uint32_t selectMask = 0xFFFFFFFF;
    std::vector<std::pair<uint32_t, uint16_t>> edges;  // selector value, next state; ascending
    uint16_t next = graph::kNoState;
    uint16_t listEnd = graph::kNoState;
    uint16_t bad = graph::kNoState;
    GraphExpr length, enter, advance, decodable;
};

struct GraphEntry {
    uint8_t point = 0;
    uint8_t flags = 0;  // graph::kEntryWildcard
    uint32_t key = 0;
    uint16_t state = 0;
};

struct GraphSection {
    bool present = false;  // written (even empty) once the sources have a graph line or template
    std::vector<GraphState> states;
    std::vector<GraphEntry> entries;  // ascending by point, then key
    // The graph's own templates, numbered from kTemplateCount on, up to the highest
    // defined one; a number defined by no source is empty.
    std::vector<std::vector<FieldRecord>> templates;
};

}  // namespace netsift::data
