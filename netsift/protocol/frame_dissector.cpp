// Placeholder until the dissector lands.
#include "protocol/frame_dissector.h"

#include "protocol/field_record.h"

namespace netsift {

int dissectFrame(uint16_t& count, uint16_t) {
    clearFieldList();
    count = 0;
    return 0;
}

}  // namespace netsift
