#include "siftcap/link_types.h"

#include <pcap/pcap.h>

#include "netsift/netsift.h"

namespace siftcap {

namespace {
struct KnownLink {
    int dlt;       // as libpcap gives it on this system
    int linkType;  // as capture files and the library number it
};

// The link types the shipped data files describe.
constexpr KnownLink kDescribed[] = {
    {DLT_NULL, NETSIFT_LINKTYPE_NULL},
    {DLT_EN10MB, NETSIFT_LINKTYPE_ETHERNET},
#ifdef DLT_RAW
    {DLT_RAW, NETSIFT_LINKTYPE_RAW},
#endif
    {NETSIFT_LINKTYPE_RAW, NETSIFT_LINKTYPE_RAW},
#ifdef DLT_LOOP
    {DLT_LOOP, NETSIFT_LINKTYPE_LOOP},
#endif
#ifdef DLT_LINUX_SLL
    {DLT_LINUX_SLL, NETSIFT_LINKTYPE_LINUX_SLL},
#endif
#ifdef DLT_LINUX_SLL2
    {DLT_LINUX_SLL2, NETSIFT_LINKTYPE_LINUX_SLL2},
#endif
#ifdef DLT_IPV4
    {DLT_IPV4, NETSIFT_LINKTYPE_IPV4},
#endif
#ifdef DLT_IPV6
    {DLT_IPV6, NETSIFT_LINKTYPE_IPV6},
#endif
};

const KnownLink* findDescribed(int dlt) {
    for (const KnownLink& known : kDescribed)
        if (known.dlt == dlt) return &known;
    return nullptr;
}
}  // namespace

int captureLinkType(int dlt) {
    const KnownLink* known = findDescribed(dlt);
    // Every other DLT_ number libpcap hands out for a file is the file's own LINKTYPE_
    // number: it translates only the few that differ between systems.
    return known ? known->linkType : dlt;
}

int dltOfFileLinkType(int linkType) {
    switch (linkType) {
#ifdef DLT_RAW
        case NETSIFT_LINKTYPE_RAW: return DLT_RAW;
#endif
#ifdef DLT_LOOP
        case NETSIFT_LINKTYPE_LOOP: return DLT_LOOP;
#endif
        default: return linkType;
    }
}

bool canDecodeLinkType(int linkType) { return findDescribed(linkType) != nullptr; }

void composeUndecodedNote(int linkType, std::string& note) {
    note = "LINK  link type " + std::to_string(linkType);
    if (const char* name = pcap_datalink_val_to_name(linkType)) {
        note += " (";
        note += name;
        note += ')';
    }
    note += " not decoded";
}

}  // namespace siftcap
