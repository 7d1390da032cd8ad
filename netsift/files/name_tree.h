// Walking one name table's search tree in key order, checking it as it goes: the lookups
// only descend a tree and trust nothing, but a tree that is broken (a node outside the
// table or reached twice, a name without its end, keys out of order) silently gives
// wrong names or none, so whoever must know that the names are right walks it first.
// netsift-data's dump and netsift_open both walk the tables this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace netsift {

struct NameNode {
    const uint8_t* key;  // 6 bytes; the table's key length says how many count
    const char* name;    // NUL-terminated inside the table
};

struct TreeFault {
    const char* what = nullptr;  // null: the tree is sound
    unsigned node = 0;
    explicit operator bool() const { return what != nullptr; }
};

// The key length a table's header keeps (the free byte the compiler fills), or 0 when it
// holds none.
unsigned storedKeyLength(const uint8_t* table, std::size_t length);

// Visits every node reachable from the root in ascending key order, calling visit(node)
// for each, and stops at the first fault. Keys are compared over keyLength bytes (1-6);
// with keyLength 0 their order is not checked.
template <typename Visit>
TreeFault walkNameTree(const uint8_t* table, std::size_t length, unsigned keyLength, Visit&& visit);

// "node 12 lies outside the table", for messages.
std::string describeTreeFault(const TreeFault& fault);

// The same walk without visiting: the first fault, or none.
TreeFault checkNameTree(const uint8_t* table, std::size_t length, unsigned keyLength);

}  // namespace netsift

#include "files/name_tree_walk.h"
