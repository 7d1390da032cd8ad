// Flag-name diagrams (record kind 12): one cell per bit position of the flag byte,
// the flag's name where the bit is set, "0" where it is clear, "_" outside the shown bits.
#include <array>

#include "render/composite_renderers.h"

namespace netsift {

namespace {
using FlagNameList = std::array<const char*, 8>;

// Indexed by display type - 1; position 0 is the most significant bit.
constexpr std::array<FlagNameList, 6> flagNameLists = {{
    {"MF", "DF", "RS", "", "", "", "", ""},
    {"", "", "URG", "ACK", "PSH", "RST", "SYN", "FIN"},
    {"SYS", "ACK", "ATN", "EOM", "SPX2", "SIZ", "", ""},
    {"", "", "", "SYS", "SAK", "EOB", "BSY", "ABT"},
    {"", "", "XO", "EOM", "STS", "", "", ""},
    {"CTRL", "ACKR", "EOM", "ATTN", "", "", "", ""},
}};
}  // namespace

void renderFlagNames(LineText& text, const FieldRecord& record, uint8_t firstByte) {
    const unsigned listNumber = record.displayType & kDisplayTypeBits;
    // No list is defined for other display types: the line keeps only its prefix.
    if (listNumber < 1 || listNumber > flagNameLists.size()) return;
    const FlagNameList& names = flagNameLists[listNumber - 1];

    const uint8_t mask = record.valueMask;
    const uint8_t value = firstByte & mask;
    const unsigned first = record.bitRange >> 4;
    const unsigned count = record.bitRange & 0x0F;
    for (unsigned position = 0; position < 8; ++position) {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> position);
        const bool shown = (mask & bit) && position >= first && position < first + count;
        if (!shown) text.append("_.");
        else if (value & bit) {
            text.append(names[position]);
            text.push('.');
        }
        else text.append("0.");
    }
}

}  // namespace netsift
