// Record kinds 15 and 16: the fragment offset in bytes, and bit fields of up to 32 bits
// that cross byte boundaries (an IPv6 traffic class, a VLAN identifier).
#include "base/text_format.h"
#include "render/extended_renderers.h"
#include "files/name_lookup.h"
#include "render/composite_renderers.h"

namespace netsift {

namespace {
constexpr unsigned kFirstFixedText = 142;
}

void renderBitField(FieldCall& call) {
    const FieldRecord& record = call.record;
    const int length = call.bytes.length < 4 ? call.bytes.length : 4;
    uint32_t word = 0;
    unsigned total = 8u * static_cast<unsigned>(length);
    if ((record.displayType & kDisplayTypeBits) == kDisplayDecimalText) {
        // A code written in digits: its bits are those of the number, as a 16-bit word.
        const auto number = decimalTextValue(call.bytes);
        if (!number) {
            renderEscapedChars(call.text, call.bytes);
            return;
        }
        word = *number;
        total = 16;
    } else {
        for (int i = 0; i < length; ++i) word = word << 8 | call.bytes.at(i);
    }
    const unsigned first = record.bitRange >> 4;
    unsigned count = record.bitRange & 0x0F;
    if (count == 0 || first + count > total) count = first < total ? total - first : 0;
    const uint32_t value = count == 0 ? 0 : (word >> (total - first - count)) & (count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1);
    if ((record.displayType & kDisplayTypeBits) == kDisplayHex) {
        // "0x" and the value's hex digits, as a traffic class or flow label is written.
        static constexpr char kDigits[] = "0123456789ABCDEF";
        call.text.append("0x");
        int shift = 28;
        while (shift > 0 && (value >> shift) == 0) shift -= 4;
        for (; shift >= 0; shift -= 4) call.text.push(kDigits[(value >> shift) & 0x0F]);
    } else {
        appendUnsigned(call.text, value);
    }

    const unsigned table = recordNameTable(call.scope.data, record);
    if (!(record.displayType & kDisplayNamed) || (table >= kFirstFixedText && table < kFirstExtensionTable)) return;
    const uint8_t key[2] = {static_cast<uint8_t>(count <= 8 ? value : value >> 8), static_cast<uint8_t>(value)};
    call.valueName = lookupName(call.scope.data, key, count <= 8 ? 1 : 2, table);
}

void renderFragmentBytes(FieldCall& call) {
    const unsigned offset = (call.bytes.at(0) & 0x1Fu) << 8 | call.bytes.at(1);
    appendUnsigned(call.text, offset * 8);
    call.text.append(" bytes");
}

}  // namespace netsift
