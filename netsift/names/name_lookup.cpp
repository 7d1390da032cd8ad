// Placeholder until the lookups land: nothing is named.
#include "names/name_lookup.h"

namespace netsift {

const char* lookupName(const uint8_t*, unsigned, unsigned) { return nullptr; }
const char* nameHardwareAddress(const uint8_t*, uint8_t*) { return nullptr; }
const char* nameTypeField(const uint8_t*) { return nullptr; }

}  // namespace netsift
