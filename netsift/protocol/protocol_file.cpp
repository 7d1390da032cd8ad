// Placeholder until the protocol description loader lands: nothing is loaded.
#include "protocol/protocol_file.h"

namespace netsift {

uint8_t descriptionsLoaded = 0;

const char* layerShortName(unsigned) { return nullptr; }
const char* layerTitle(unsigned) { return nullptr; }

uint16_t loadProtocolFile() {
    descriptionsLoaded = 0;
    return 0;
}

}  // namespace netsift
