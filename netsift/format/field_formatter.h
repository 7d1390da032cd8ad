// The text of one field line: prefix, value by record kind and display type, value name.
#pragma once

#include <cstdint>

#include "core/line_text.h"
#include "protocol/field_record.h"

namespace netsift {

// Replaces the text with the 21-character layer and name columns.
void formatLinePrefix(const FieldRecord& record, LineText& destination);
// Appends the record's line to an empty text. Returns 1 to go on, 0 when the field runs
// past decodableLength (the cut line is still composed).
uint8_t formatField(FieldRecord& record, LineText& lineText, int decodableLength);

}  // namespace netsift
