/*
 * Builds an in-memory name table in three parts: a header node, then one node per entry forming a
 * balanced binary search tree ordered by key, then the entries' names, each NUL-terminated.
 * buildNameTable sorts the entries and appends the names first, so each node can hold its name's
 * offset. Only then does Builder::place fill the nodes, numbering them from 1 so that a link of 0
 * means no child. placeTable points a directory slot at a finished table, and clearDirectory
 * empties every slot.
 */
#include "name_table_builder.h"

#include <algorithm>

namespace netsift::testing {
namespace {

struct Builder {
    const std::vector<NameEntry>& sorted;
    std::vector<uint8_t>& table;
    unsigned nodeSize;
    bool byteLinks;
    std::vector<unsigned> nameOffsets;
    unsigned nextNode = 1;

    // Writes the low byte first, so word values are stored little-endian.
    void putWord(unsigned at, unsigned value) {
        table[at] = static_cast<uint8_t>(value);
        table[at + 1] = static_cast<uint8_t>(value >> 8);
    }

    // Places sorted[first, last) as a subtree and returns the number of its root.
    unsigned place(std::size_t first, std::size_t last) {
        if (first >= last) return 0;
        // The middle element becomes the root, so the two subtree sizes differ by at most one. For
        // three sorted keys A, B and C, B becomes node 1, A node 2 and C node 3, numbered in
        // preorder.
        const std::size_t middle = first + (last - first) / 2;
        const unsigned node = nextNode++;
        const unsigned at = node * nodeSize;
        std::copy(sorted[middle].key.begin(), sorted[middle].key.end(), table.begin() + at);
        putWord(at + 6, nameOffsets[middle]);
        const unsigned less = place(first, middle);
        const unsigned greater = place(middle + 1, last);
        if (byteLinks) {
            table[at + 9] = static_cast<uint8_t>(less);
            table[at + 10] = static_cast<uint8_t>(greater);
        } else {
            putWord(at + 9, less);
            putWord(at + 11, greater);
        }
        return node;
    }
};

}  // namespace

std::vector<uint8_t> buildNameTable(std::vector<NameEntry> entries, uint8_t nodeFormat) {
    std::sort(entries.begin(), entries.end(),
              [](const NameEntry& a, const NameEntry& b) { return a.key < b.key; });
    const bool byteLinks = nodeFormat == 8;
    const unsigned nodeSize = byteLinks ? 11 : 13;
    // Node 0 is the header, with the format in byte 0 and the root number in bytes 4 and 5, so the
    // table needs one node slot more than there are entries.
    std::vector<uint8_t> table((entries.size() + 1) * nodeSize, 0);
    Builder builder{entries, table, nodeSize, byteLinks, {}};
    for (const NameEntry& entry : entries) {
        builder.nameOffsets.push_back(static_cast<unsigned>(table.size()));
        table.insert(table.end(), entry.name.begin(), entry.name.end());
        table.push_back(0);
    }
    table[0] = nodeFormat;
    builder.putWord(4, builder.place(0, entries.size()));
    return table;
}

void placeTable(DataFiles& files, unsigned number, const std::vector<uint8_t>& table) {
    files.nameDirectory[number] = {1, table.data(), static_cast<uint16_t>(table.size())};
}

void clearDirectory(DataFiles& files) {
    for (NameTableSlot& slot : files.nameDirectory) slot = {0, nullptr, 0};
}

}  // namespace netsift::testing
