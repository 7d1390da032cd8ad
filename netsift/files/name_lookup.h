// Names for keys, hardware addresses and type codes, looked up in the loaded tables.
//
// A table is an array of equal-sized nodes. Node 0 is the header: byte 0 is the node
// format (8: byte-linked nodes of 11 bytes, anything else: word-linked nodes of 13
// bytes), bytes 4-5 the root node (0: no entries). A search node holds the key (bytes
// 0-5, frame byte order), the name's offset from the table's first byte (6-7), then the
// lower and higher links (one byte each at 9 and 10, or two bytes each at 9 and 11).
// Keys compare byte by byte as unsigned values. All integers are little-endian.
//
// Lookups trust nothing in a table: a key of 0 or more than 6 bytes, a node, link or
// name offset past the table's byteLength, a name without its NUL inside the table, or
// links that loop (the descent stops after as many steps as the table has nodes) all
// simply find nothing.
#pragma once

#include <cstdint>

#include "files/data_files.h"

namespace netsift {

constexpr unsigned kMaxKeyLength = 6;

// The buffer in which nameHardwareAddress composes the names no table stores
// (MCAST_0000FB, Zeta_123456, Zetaco123456); each decode has its own, and the next such
// call overwrites it.
constexpr unsigned kAddressNameSize = 16;
using AddressNameBuffer = char[kAddressNameSize];

// Name of a key of 1 to 6 bytes in table tableNumber (an extension table N as
// kFirstExtensionTable + N), or null. A directory table (0-141)
// that has no entry for the key passes it on to the extension tables that continue it.
const char* lookupName(const DataFiles& data, const uint8_t* key, unsigned keyLength, unsigned tableNumber);

// The table that names a record's value: its nameTableNo, or the extension table of that
// number when its visibility says so and the file has extension tables (without them the
// byte means what it always meant).
unsigned recordNameTable(const DataFiles& data, const FieldRecord& record);
// Station, broadcast, multicast or vendor name of a six-byte address, or null. When the
// stations table has no entry for the address, *unlistedAddressMarker is set to 1.
const char* nameHardwareAddress(const DataFiles& data, AddressNameBuffer& composed, const uint8_t* address,
                                uint8_t* unlistedAddressMarker);
// Name of a two-byte type field (table 2), or null.
const char* nameTypeField(const DataFiles& data, const uint8_t* field);

}  // namespace netsift
