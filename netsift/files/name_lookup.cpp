// Binary-tree search in one loaded name table, and the naming rules for hardware
// addresses and type fields built on it.
#include "files/name_lookup.h"

#include <bit>
#include <cstring>

#include "base/text_format.h"
#include "base/line_text.h"
#include "files/name_file.h"

namespace netsift {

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

uint64_t bigEndianWord64(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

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

// Short prefixes are kept apart from the digits by an underscore; longer ones are cut to
// six characters and run straight into them.
const char* composeAddressName(AddressNameBuffer& composed, const char* prefix, const uint8_t* address) {
    constexpr std::size_t kPrefixShown = 6;
    LineText name(composed, sizeof composed);
    const std::size_t length = strnlen(prefix, kPrefixShown);
    name.append({prefix, length});
    if (length < kPrefixShown) name.push('_');
    for (int i = 3; i < 6; ++i) appendHexByte(name, address[i]);
    return name.c_str();
}

}  // namespace

namespace {

// The name of the key in one table, searching its tree from the root.
const char* findInTable(const NameTableSlot& slot, const uint8_t* key, unsigned keyLength) {
    if (!slot.present || slot.table == nullptr) return nullptr;
    const TableView table{slot.table, slot.byteLength};
    if (!table.holds(0, 6)) return nullptr;  // format byte and root link
    const NodeLayout layout = table.bytes[0] == kByteLinkedFormat ? NodeLayout{11, true}
                                                                  : NodeLayout{13, false};
    // A well-formed tree is descended in fewer steps than it has nodes; a corrupt one
    // whose links loop is abandoned there.
    unsigned stepsLeft = table.length / layout.size;
    unsigned node = table.u16At(4);
    // Keys compare as big-endian numbers of keyLength bytes, which orders them as their
    // unsigned bytes do; a node holds at least 8 bytes, so its key is read in one load.
    const unsigned dropped = 64 - 8 * keyLength;
    uint8_t padded[8] = {};
    std::memcpy(padded, key, keyLength);
    const uint64_t wanted = bigEndianWord64(padded) >> dropped;
    while (node != 0 && stepsLeft-- > 0) {
        const unsigned start = node * layout.size;
        if (!table.holds(start, layout.size)) return nullptr;
        const uint8_t* entry = table.bytes + start;
        const uint64_t found = bigEndianWord64(entry) >> dropped;
        if (wanted == found) return nameAt(table, table.u16At(start + 6));
        const int order = wanted < found ? -1 : 1;
        if (layout.byteLinks)
            node = order < 0 ? entry[9] : entry[10];
        else
            node = order < 0 ? table.u16At(start + 9) : table.u16At(start + 11);
    }
    return nullptr;
}

}  // namespace

const char* lookupName(const DataFiles& data, const uint8_t* key, unsigned keyLength, unsigned tableNumber) {
    if (key == nullptr || keyLength == 0 || keyLength > kMaxKeyLength) return nullptr;
    const NameExtensions& extensions = data.nameExtensions;
    if (tableNumber >= kFirstExtensionTable) {
        const unsigned number = tableNumber - kFirstExtensionTable;
        return number < names::kExtensionTables ? findInTable(extensions.tables[number], key, keyLength) : nullptr;
    }
    if (tableNumber >= kNameTableSlots) return nullptr;
    if (const char* name = findInTable(data.nameDirectory[tableNumber], key, keyLength)) return name;
    if (!extensions.loaded) return nullptr;
    // The tables that continue this one, in the order the file lists them; the load
    // chained each one once, so the chain ends.
    for (unsigned next = extensions.firstContinuation[tableNumber]; next < names::kExtensionTables;
         next = extensions.nextContinuation[next])
        if (const char* name = findInTable(extensions.tables[next], key, keyLength)) return name;
    return nullptr;
}

unsigned recordNameTable(const DataFiles& data, const FieldRecord& record) {
    if ((record.visibility & kVisibilityExtensionNames) && data.nameExtensions.loaded)
        return kFirstExtensionTable + record.nameTableNo;
    return record.nameTableNo;
}

const char* nameHardwareAddress(const DataFiles& data, AddressNameBuffer& composed, const uint8_t* address,
                                uint8_t* unlistedAddressMarker) {
    if (address == nullptr) return nullptr;
    if (const char* station = lookupName(data, address, 6, kStationsTable)) return station;
    if (unlistedAddressMarker) *unlistedAddressMarker = 1;

    const bool groupAddress = (address[0] & 0x01) != 0;
    if (groupAddress) {
        static constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        if (std::memcmp(address, kBroadcast, sizeof kBroadcast) == 0) return "BROADCAST";
        return composeAddressName(composed, "MCAST_", address);
    }

    const char* vendor = lookupName(data, address, 3, kVendorsTable);
    if (vendor == nullptr) return nullptr;
    return composeAddressName(composed, vendor, address);
}

const char* nameTypeField(const DataFiles& data, const uint8_t* field) { return lookupName(data, field, 2, kTypeFieldTable); }

}  // namespace netsift
