// Placeholder until template appends land: the list stays empty.
#include "protocol/field_record.h"

namespace netsift {

TemplateEntry* TemplateTable = nullptr;
FieldRecord* FieldList = nullptr;
uint16_t fieldCount = 0;

void clearFieldList() { fieldCount = 0; }
uint16_t appendTemplate(uint16_t) { return 0; }
uint16_t appendTemplateAt(uint16_t, int16_t) { return 0; }

}  // namespace netsift
