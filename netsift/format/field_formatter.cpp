// Placeholder until the field formatter lands.
#include "format/field_formatter.h"

namespace netsift {

void formatLinePrefix(const FieldRecord&, LineText& destination) { destination.clear(); }
uint8_t formatField(FieldRecord&, LineText&, int) { return 1; }

}  // namespace netsift
