// Copying templates into the frame's field list, with the compaction that keeps the
// list short.
#include <cstring>

#include "dissect/field_list.h"

#include "base/option_word.h"

namespace netsift {

namespace {
constexpr uint16_t kCompactAbove = 480;

// Drops the records hidden at the current detail level, except the last one.
void compactFieldList(FieldList& list) {
    const uint8_t level = list.options & OptionWord::levelMask;
    uint16_t kept = 0;
    for (uint16_t i = 0; i < list.count; ++i) {
        const bool visible = (list.records[i].visibility & level) == level;
        if (visible || i + 1 == list.count) {
            if (kept != i) std::memmove(&list.records[kept], &list.records[i], sizeof(FieldRecord));
            ++kept;
        }
    }
    list.count = kept;
}

// Copies records in behind the list's last one, all of them or none.
uint16_t appendRecords(FieldList& list, const FieldRecord* records, uint16_t count) {
    if (count == 0 || !records) return 0;
    if (list.count + count > kFieldListCapacity) return 0;
    std::memcpy(&list.records[list.count], records, count * sizeof(FieldRecord));
    list.count = static_cast<uint16_t>(list.count + count);
    return count;
}

void moveLast(FieldList& list, uint16_t appended, int16_t displacement) {
    for (uint16_t i = list.count - appended; i < list.count; ++i)
        list.records[i].frameOffset = static_cast<int16_t>(static_cast<uint16_t>(list.records[i].frameOffset) + static_cast<uint16_t>(displacement));
}

bool ready(FieldList& list) {
    if (!list.data || !list.data->descriptionsLoaded || !list.data->templateTable || !list.records) return false;
    if (list.count > kCompactAbove) compactFieldList(list);
    return true;
}
}  // namespace

void clearFieldList(FieldList& list) { list.count = 0; }

uint16_t appendTemplate(FieldList& list, uint16_t templateNumber) {
    if (!ready(list)) return 0;
    // Numbers past the fixed table name the graph's own templates; numbers that name no
    // template, and copies that would overrun the list's store, append nothing:
    // list.count never counts records that were not stored.
    TemplateEntry entry;
    if (templateNumber < kTemplateCount)
        std::memcpy(&entry, &list.data->templateTable[templateNumber], sizeof entry);
    else if (!graphTemplate(list.data->graph, templateNumber, entry))
        return 0;
    return appendRecords(list, entry.records, entry.recordCount);
}

uint16_t appendTemplateAt(FieldList& list, uint16_t templateNumber, int16_t displacement) {
    const uint16_t appended = appendTemplate(list, templateNumber);
    moveLast(list, appended, displacement);
    return appended;
}

uint16_t appendRecordAt(FieldList& list, const FieldRecord& record, int16_t displacement) {
    if (!ready(list)) return 0;
    const uint16_t appended = appendRecords(list, &record, 1);
    moveLast(list, appended, displacement);
    return appended;
}

}  // namespace netsift
