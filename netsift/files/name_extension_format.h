// The name extension section of SYSTEM.BIN: its bytes, shared by the library's loader
// and by netsift-data, which writes and dumps it.
//
// The section follows the last table record, where the fixed loader stops reading, so a
// loader that does not know it never sees it and the tables before it keep their bytes
// whatever the section holds. It loads into a store of its own (kStoreBytes). All
// integers are little-endian; nothing is scrambled.
//
//   header  12 bytes: the 8-byte mark "NSNAMES1", u16 version (1), u16 table count
//   tables  table count records, each 6 bytes and its data: u16 extension number
//           (0-255), u16 the directory table it continues (0-141, or kContinuesNone),
//           u16 byte length, then the table laid out as the directory's tables are
//           (header node, search nodes, names)
//
// Extension tables are numbered apart from the directory's 142 slots. A field record
// names one by its nameTableNo with kVisibilityExtensionNames set in its visibility; a
// table that continues a directory table is searched when that table has no entry for a
// key, so a table the fixed part has no room for can go on here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace netsift::names {

inline constexpr char kSectionMark[8] = {'N', 'S', 'N', 'A', 'M', 'E', 'S', '1'};
inline constexpr uint16_t kSectionVersion = 1;
inline constexpr unsigned kSectionHeaderBytes = 12;
inline constexpr unsigned kTableHeaderBytes = 6;
inline constexpr unsigned kExtensionTables = 256;  // numbers 0-255, one byte in a record
inline constexpr uint16_t kContinuesNone = 0xFFFF;
inline constexpr uint16_t kNoTable = 0xFFFF;
// Everything behind the section's header must fit; the compiler counts the same bytes.
inline constexpr std::size_t kStoreBytes = 700000;

}  // namespace netsift::names

namespace netsift {
// Lookups take extension table N as table number kFirstExtensionTable + N, above every
// number a record's byte can hold.
inline constexpr unsigned kFirstExtensionTable = 256;
}  // namespace netsift
