// Binary-tree search in one loaded name table, and the naming rules for hardware
// addresses and type fields built on it.
#include "names/name_lookup.h"

#include <cstdio>
#include <cstring>

#include "names/name_file.h"

namespace netsift {

char addressNameBuffer[kAddressNameSize];

namespace {

constexpr unsigned kStationsTable = 0;
constexpr unsigned kVendorsTable = 1;
constexpr unsigned kTypeFieldTable = 2;
constexpr uint8_t kByteLinkedFormat = 8;

// A loaded table seen through its length: every read below asks it first, so a link,
// a node or a name offset that points past the table's end reads nothing.
struct TableView {
    const uint8_t* bytes;
    unsigned length;

    bool holds(unsigned position, unsigned count) const {
        return position <= length && count <= length - position;
    }
    unsigned u16At(unsigned position) const {
        return bytes[position] | (bytes[position + 1] << 8);
    }
};

struct NodeLayout {
    unsigned size;
    bool byteLinks;
};

// The name text at offset, when it starts inside the table and ends there with a NUL.
const char* nameAt(const TableView& table, unsigned offset) {
    if (offset >= table.length) return nullptr;
    const void* end = std::memchr(table.bytes + offset, '\0', table.length - offset);
    return end ? reinterpret_cast<const char*>(table.bytes + offset) : nullptr;
}

}  // namespace

const char* lookupName(const uint8_t* key, unsigned keyLength, unsigned tableNumber) {
    if (key == nullptr || keyLength == 0 || keyLength > kMaxKeyLength) return nullptr;
    if (tableNumber >= kNameTableSlots) return nullptr;
    const NameTableSlot& slot = NameTableDirectory[tableNumber];
    if (!slot.present || slot.table == nullptr) return nullptr;

    const TableView table{slot.table, slot.byteLength};
    if (!table.holds(0, 6)) return nullptr;  // format byte and root link
    const NodeLayout layout = table.bytes[0] == kByteLinkedFormat ? NodeLayout{11, true}
                                                                  : NodeLayout{13, false};
    // A well-formed tree is descended in fewer steps than it has nodes; a corrupt one
    // whose links loop is abandoned there.
    unsigned stepsLeft = table.length / layout.size;
    unsigned node = table.u16At(4);
    while (node != 0 && stepsLeft-- > 0) {
        const unsigned start = node * layout.size;
        if (!table.holds(start, layout.size)) return nullptr;
        const uint8_t* entry = table.bytes + start;
        const int order = std::memcmp(key, entry, keyLength);  // unsigned bytes
        if (order == 0) return nameAt(table, table.u16At(start + 6));
        if (layout.byteLinks)
            node = order < 0 ? entry[9] : entry[10];
        else
            node = order < 0 ? table.u16At(start + 9) : table.u16At(start + 11);
    }
    return nullptr;
}

const char* nameHardwareAddress(const uint8_t* address, uint8_t* unlistedAddressMarker) {
    if (address == nullptr) return nullptr;
    if (const char* station = lookupName(address, 6, kStationsTable)) return station;
    if (unlistedAddressMarker) *unlistedAddressMarker = 1;

    const bool groupAddress = (address[0] & 0x01) != 0;
    if (groupAddress) {
        static constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        if (std::memcmp(address, kBroadcast, sizeof kBroadcast) == 0) return "BROADCAST";
        std::snprintf(addressNameBuffer, sizeof addressNameBuffer, "%-.6s%02X%02X%02X",
                      "MCAST_", address[3], address[4], address[5]);
        return addressNameBuffer;
    }

    const char* vendor = lookupName(address, 3, kVendorsTable);
    if (vendor == nullptr) return nullptr;
    // Short vendor names are kept apart from the digits by an underscore; longer ones
    // are cut to six characters and run straight into them.
    if (strnlen(vendor, 6) < 6)
        std::snprintf(addressNameBuffer, sizeof addressNameBuffer, "%-.6s_%02X%02X%02X",
                      vendor, address[3], address[4], address[5]);
    else
        std::snprintf(addressNameBuffer, sizeof addressNameBuffer, "%-.6s%02X%02X%02X",
                      vendor, address[3], address[4], address[5]);
    return addressNameBuffer;
}

const char* nameTypeField(const uint8_t* field) { return lookupName(field, 2, kTypeFieldTable); }

}  // namespace netsift
