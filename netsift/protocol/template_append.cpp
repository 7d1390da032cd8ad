// Copying templates into the frame's field list, with the compaction that keeps the
// list short.
#include <cstring>

#include "core/decode_state.h"
#include "protocol/field_record.h"
#include "protocol/protocol_file.h"

namespace netsift {

TemplateEntry* TemplateTable = nullptr;
FieldRecord* FieldList = nullptr;
uint16_t fieldCount = 0;

namespace {
constexpr uint16_t kCompactAbove = 480;

// Drops the records hidden at the current detail level, except the last one.
void compactFieldList() {
    const uint8_t level = DecodeState.options & OptionWord::levelMask;
    uint16_t kept = 0;
    for (uint16_t i = 0; i < fieldCount; ++i) {
        const bool visible = (FieldList[i].visibility & level) == level;
        if (visible || i + 1 == fieldCount) {
            if (kept != i) std::memmove(&FieldList[kept], &FieldList[i], sizeof(FieldRecord));
            ++kept;
        }
    }
    fieldCount = kept;
}
}  // namespace

void clearFieldList() {
    FieldList = reinterpret_cast<FieldRecord*>(FieldListBuffer);
    fieldCount = 0;
}

uint16_t appendTemplate(uint16_t templateNumber) {
    if (!descriptionsLoaded || !TemplateTable || !FieldList) return 0;
    if (fieldCount > kCompactAbove) compactFieldList();
    // Template numbers past the table, and copies that would overrun the list's store,
    // append nothing: fieldCount never counts records that were not stored.
    if (templateNumber >= kTemplateCount) return 0;
    TemplateEntry entry;
    std::memcpy(&entry, &TemplateTable[templateNumber], sizeof entry);
    if (entry.recordCount == 0 || !entry.records) return 0;
    if (fieldCount + entry.recordCount > kFieldListCapacity) return 0;
    std::memcpy(&FieldList[fieldCount], entry.records, entry.recordCount * sizeof(FieldRecord));
    fieldCount = static_cast<uint16_t>(fieldCount + entry.recordCount);
    return entry.recordCount;
}

uint16_t appendTemplateAt(uint16_t templateNumber, int16_t displacement) {
    const uint16_t appended = appendTemplate(templateNumber);
    for (uint16_t i = fieldCount - appended; i < fieldCount; ++i)
        FieldList[i].frameOffset = static_cast<int16_t>(static_cast<uint16_t>(FieldList[i].frameOffset) + static_cast<uint16_t>(displacement));
    return appended;
}

}  // namespace netsift
