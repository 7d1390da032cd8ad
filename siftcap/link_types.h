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

// "link type 12 (RAW, Raw IP)": the number and, when libpcap knows them, its names.
std::string describeLinkType(int linkType);

}  // namespace siftcap
