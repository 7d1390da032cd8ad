// The field list of one decode: copies of template records in frame order, built by the
// dissector and then read (and adjusted) by the walk and the formatter. Each decoder owns
// one; the data files it copies from are shared and read-only.
#pragma once

#include <cstdint>

#include "files/data_files.h"

namespace netsift {

struct FieldList {
    const DataFiles* data = nullptr;  // where the templates come from
    FieldRecord* records = nullptr;   // kFieldListCapacity records of the decoder's store, or null
    uint16_t count = 0;
    uint16_t options = 0;             // the request's option word: a compaction keeps its level
};

// Empties the list (the first step of every dissection).
void clearFieldList(FieldList& list);
// Appends a copy of a template; returns the records appended (0 while nothing is loaded).
uint16_t appendTemplate(FieldList& list, uint16_t templateNumber);
// The same, then moves the appended copies by displacement bytes.
uint16_t appendTemplateAt(FieldList& list, uint16_t templateNumber, int16_t displacement);
// Appends one record made during the dissection, moved the same way.
uint16_t appendRecordAt(FieldList& list, const FieldRecord& record, int16_t displacement);

}  // namespace netsift
