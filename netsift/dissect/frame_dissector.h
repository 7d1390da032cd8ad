// Builds a frame's field list from its bytes and tells how many of them carry protocol
// data.
#pragma once

#include <cstdint>

#include "base/frame_access.h"
#include "dissect/field_list.h"

namespace netsift {

// Empties and fills the list; returns 0 while no descriptions are loaded, else the
// smaller of the decodable length and the frame's length.
int dissectFrame(FieldList& list, FrameView frame);

}  // namespace netsift
