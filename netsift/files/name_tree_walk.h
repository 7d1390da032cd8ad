// The walk of name_tree.h, in a header of its own because callers pass their visitor.
#pragma once

#include <cstring>
#include <vector>

namespace netsift {

namespace tree_detail {
inline unsigned u16At(const uint8_t* bytes) { return bytes[0] | bytes[1] << 8; }
constexpr uint8_t kByteLinkedFormat = 8;
}  // namespace tree_detail

template <typename Visit>
TreeFault walkNameTree(const uint8_t* table, std::size_t length, unsigned keyLength, Visit&& visit) {
    using namespace tree_detail;
    if (length < 6) return {"the table is shorter than its header node", 0};
    const bool byteLinks = table[0] == kByteLinkedFormat;
    const std::size_t nodeSize = byteLinks ? 11 : 13;
    const std::size_t nodeCount = length / nodeSize;
    std::vector<bool> reached(nodeCount, false);
    // In-order walk with an explicit stack; a node is pushed only once, so the stack holds
    // at most as many nodes as the table has.
    std::vector<unsigned> stack;
    const uint8_t* previousKey = nullptr;
    auto descend = [&](unsigned node) -> TreeFault {
        for (; node != 0;) {
            if (node >= nodeCount) return {"lies outside the table", node};
            if (reached[node]) return {"is reached twice", node};
            reached[node] = true;
            stack.push_back(node);
            node = byteLinks ? table[node * nodeSize + 9] : u16At(table + node * nodeSize + 9);
        }
        return {};
    };
    if (TreeFault fault = descend(u16At(table + 4))) return fault;
    while (!stack.empty()) {
        const unsigned node = stack.back();
        stack.pop_back();
        const uint8_t* bytes = table + node * nodeSize;
        const std::size_t nameOffset = u16At(bytes + 6);
        if (nameOffset >= length || !std::memchr(table + nameOffset, 0, length - nameOffset))
            return {"has its name outside the table", node};
        if (keyLength != 0 && previousKey && std::memcmp(previousKey, bytes, keyLength) >= 0)
            return {"is out of key order", node};
        previousKey = bytes;
        visit(NameNode{bytes, reinterpret_cast<const char*>(table + nameOffset)});
        const unsigned greater = byteLinks ? bytes[10] : u16At(bytes + 11);
        if (TreeFault fault = descend(greater)) return fault;
    }
    return {};
}

}  // namespace netsift
