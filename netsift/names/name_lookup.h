// Names for keys, hardware addresses and type codes, looked up in the loaded tables.
#pragma once

#include <cstdint>

namespace netsift {

// Name of a key of 1 to 6 bytes in table tableNumber, or null.
const char* lookupName(const uint8_t* key, unsigned keyLength, unsigned tableNumber);
// Station, broadcast, multicast or vendor name of a six-byte address, or null. When the
// stations table has no entry for the address, *unlistedAddressMarker is set to 1.
const char* nameHardwareAddress(const uint8_t* address, uint8_t* unlistedAddressMarker);
// Name of a two-byte type field (table 2), or null.
const char* nameTypeField(const uint8_t* field);

}  // namespace netsift
