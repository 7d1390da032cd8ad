// Placeholder until the name table loader lands: every table stays absent.
#include "names/name_file.h"

#include "protocol/protocol_file.h"

namespace netsift {

NameTableSlot NameTableDirectory[kNameTableSlots];

void loadNameTables() { loadProtocolFile(); }

}  // namespace netsift
