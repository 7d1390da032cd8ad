// Builds a frame's field list from its bytes and tells how many of them carry protocol
// data.
#pragma once

#include <cstdint>

#include "base/frame_access.h"
#include "dissect/field_list.h"

namespace netsift {

// Capture link types, as pcap numbers them; a frame starts with a MAC header unless its
// capture's link type says otherwise.
constexpr int kLinkTypeEthernet = 1;

// Empties and fills the list; returns 0 while no descriptions are loaded, else the
// smaller of the decodable length and the frame's length. A frame of another link type
// starts where the parse graph's entry for that link type says.
int dissectFrame(FieldList& list, FrameView frame, int linkType = kLinkTypeEthernet);

// True when frames of the link type can be dissected: Ethernet, or a link type the parse
// graph has an entry for.
bool describesLinkType(const DataFiles& data, int linkType);

}  // namespace netsift
