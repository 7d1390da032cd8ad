#include "siftcap/link_types.h"

#include <pcap/pcap.h>

#include "netsift/netsift.h"

namespace siftcap {

int captureLinkType(int dlt) {
    switch (dlt) {
        case DLT_NULL: return NETSIFT_LINKTYPE_NULL;
        case DLT_EN10MB: return NETSIFT_LINKTYPE_ETHERNET;
#ifdef DLT_RAW
        case DLT_RAW: return NETSIFT_LINKTYPE_RAW;
#endif
        case NETSIFT_LINKTYPE_RAW: return NETSIFT_LINKTYPE_RAW;
#ifdef DLT_LOOP
        case DLT_LOOP: return NETSIFT_LINKTYPE_LOOP;
#endif
#ifdef DLT_LINUX_SLL
        case DLT_LINUX_SLL: return NETSIFT_LINKTYPE_LINUX_SLL;
#endif
#ifdef DLT_LINUX_SLL2
        case DLT_LINUX_SLL2: return NETSIFT_LINKTYPE_LINUX_SLL2;
#endif
#ifdef DLT_IPV4
        case DLT_IPV4: return NETSIFT_LINKTYPE_IPV4;
#endif
#ifdef DLT_IPV6
        case DLT_IPV6: return NETSIFT_LINKTYPE_IPV6;
#endif
        default: return -1;
    }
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

bool canDecodeLinkType(int linkType) { return captureLinkType(linkType) >= 0; }

std::string describeLinkType(int linkType) {
    std::string text = "link type " + std::to_string(linkType);
    const char* name = pcap_datalink_val_to_name(linkType);
    const char* description = pcap_datalink_val_to_description(linkType);
    if (name) {
        text += " (";
        text += name;
        if (description) {
            text += ", ";
            text += description;
        }
        text += ')';
    }
    return text;
}

}  // namespace siftcap
