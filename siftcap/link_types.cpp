#include "siftcap/link_types.h"

#include <pcap/pcap.h>

namespace siftcap {

bool canDecodeLinkType(int linkType) {
    switch (linkType) {
        case DLT_EN10MB: return true;
        default: return false;
    }
}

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
