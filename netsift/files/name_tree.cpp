// Checking a name table's tree (name_tree.h).
#include "files/name_tree.h"

namespace netsift {

// Byte 1 of the header counts only when the table has two bytes and it is 1 to 6; a 7 gives 0, so
// the walk skips the key order check.
unsigned storedKeyLength(const uint8_t* table, std::size_t length) {
    return length >= 2 && table[1] >= 1 && table[1] <= 6 ? table[1] : 0;
}

// A fault at node 0 is given without a number; any other fault is prefixed, as in "node 12 …".
std::string describeTreeFault(const TreeFault& fault) {
    if (!fault) return {};
    if (fault.node == 0) return fault.what;
    return "node " + std::to_string(fault.node) + " " + fault.what;
}

// The visitor does nothing, so only the first fault comes back.
TreeFault checkNameTree(const uint8_t* table, std::size_t length, unsigned keyLength) {
    return walkNameTree(table, length, keyLength, [](const NameNode&) {});
}

}  // namespace netsift
