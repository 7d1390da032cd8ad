// The text of one field line: prefix, value by record kind and display type, value name.
#pragma once

#include <cstdint>

#include "base/frame_access.h"
#include "base/line_text.h"
#include "files/data_files.h"
#include "files/field_record.h"
#include "files/name_lookup.h"

namespace netsift {

// What a field's line is rendered from: the data files for names, the frame, the
// request's option word and the decoder's buffer for composed address names.
struct RenderScope {
    const DataFiles& data;
    FrameView frame;
    uint16_t options;
    AddressNameBuffer& addressName;
};

// Replaces the text with the 21-character layer and name columns.
void formatLinePrefix(const DataFiles& data, const FieldRecord& record, LineText& destination);
// False when formatField gives the record no text wherever it lies whole inside the
// decodable length, whatever its bytes: nothing to show, a separator while separators
// are off, a kind without rendering and no name. Cut, the last of these still shows its
// bytes.
bool completeFieldCanShow(const RenderScope& scope, const FieldRecord& record);
// Appends the record's line to an empty text. Returns 1 to go on, 0 when the field runs
// past decodableLength (the cut line is still composed).
uint8_t formatField(const RenderScope& scope, FieldRecord& record, LineText& lineText, int decodableLength);

}  // namespace netsift
