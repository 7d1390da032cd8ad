// Which capture link types siftcap can hand to the library. Files and live capture ask
// the same function, so a link type the library learns is taken everywhere at once.
#pragma once

#include <string>

namespace siftcap {

// True when frames of this link type (a DLT_ number, as libpcap gives it) can be decoded.
bool canDecodeLinkType(int linkType);

// The link type as capture files and the library number it (LINKTYPE_*): libpcap's DLT_
// numbers differ for raw IP on some systems.
int captureLinkType(int dlt);

// The DLT_ number of a capture file's link type (LINKTYPE_*), as libpcap's filters and
// names take it.
int dltOfFileLinkType(int linkType);

// The line that stands first in a frame the library has no description for, whose bytes
// follow as a hex dump: "LINK  link type 105 (IEEE802_11) not decoded". Composed into
// note, which keeps its capacity from frame to frame.
void composeUndecodedNote(int linkType, std::string& note);

}  // namespace siftcap
