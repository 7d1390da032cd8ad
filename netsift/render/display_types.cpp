// Complete fields of record kinds 0 and 254, rendered by their display type.
#include "base/text_format.h"
#include "render/extended_renderers.h"
#include "render/field_call.h"

namespace netsift {

namespace {
constexpr std::size_t kCharacterColumn = 45;  // where the characters of a hex dump begin
// At most this many leading bytes of a text field are shown, and copy holds one more byte so the
// string always ends in a NUL.
constexpr int kTextLimit = 32;

// Bytes taken in the stated order into a 32-bit accumulator: only the last four taken count.
void appendNumber(FieldCall& call, bool littleEndian) {
    const int length = call.bytes.length;
    uint8_t spare[255];
    const uint8_t* bytes = call.bytes.read(length, spare);
    const uint8_t mask = call.record.valueMask;
    uint32_t value = 0;
    // The loop starts four bytes before the end, so a longer field keeps only its last four
    // positions. With littleEndian the index is mirrored, so bytes 01 02 03 04 05 06 give
    // 0x03040506 big-endian but 0x04030201 little-endian, which is the first four bytes with byte
    // 3 highest.
    for (int i = length > 4 ? length - 4 : 0; i < length; ++i) {
        const int index = littleEndian ? length - 1 - i : i;
        // Each byte is masked before it is shifted in, so the mask applies per byte rather than to
        // the whole number.
        value = value * 256 + (bytes[index] & mask);
    }
    appendUnsigned(call.text, value);
}

// The same in a 64-bit accumulator, for the counters that flow export and sampling carry.
void appendNumber64(FieldCall& call) {
    const int length = call.bytes.length;
    uint8_t spare[255];
    const uint8_t* bytes = call.bytes.read(length, spare);
    uint64_t value = 0;
    // This reads big-endian only: of a ten-byte field, bytes 2 to 9 form the number.
    for (int i = length > 8 ? length - 8 : 0; i < length; ++i) value = value << 8 | (bytes[i] & call.record.valueMask);
    appendUnsigned64(call.text, value);
}

void appendBitDiagram(FieldCall& call) {
    const FieldRecord& record = call.record;
    const uint8_t mask = record.valueMask;
    const uint8_t value = call.bytes.at(0) & mask;
    // The high nibble of bitRange is the first shown position and the low nibble is the count,
    // with position 0 the most significant bit. bitRange 0x23 with value 0x28 and mask 0xFF gives
    // "_._.1.0.1._._._", and a count of 0 leaves every cell "_".
    const unsigned first = record.bitRange >> 4;
    const unsigned count = record.bitRange & 0x0F;
    for (unsigned position = 0; position < 8; ++position) {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> position);
        const bool shown = (mask & bit) && position >= first && position < first + count;
        call.text.append(!shown ? "_." : (value & bit) ? "1." : "0.");
    }
    // The diagram ends in a dot, which finishLine removes.
    call.dropFinalDot = true;

    // A name already chosen wins. Otherwise table 254 names the masked byte in hex (0x28 gives "28
    // hex") and table 255 names it in decimal; any other table leaves the value unnamed.
    if (call.valueName || !(record.displayType & kDisplayNamed)) return;
    LineText name(call.ownName, sizeof call.ownName);
    if (record.nameTableNo == 254) {
        appendHexByte(name, value);
        name.append(" hex");
    } else if (record.nameTableNo == 255) {
        appendUnsigned(name, value);
    } else {
        return;
    }
    // The name lives in call.ownName, so it stays valid until finishLine appends it.
    call.valueName = name.c_str();
}

void appendText(FieldCall& call) {
    char copy[kTextLimit + 1] = {};
    const int limit = call.bytes.length < kTextLimit ? call.bytes.length : kTextLimit;
    // Copying stops after the first NUL or at the limit, so a NUL in byte 0 leaves the string
    // empty.
    for (int i = 0; i < limit && (copy[i] = static_cast<char>(call.bytes.at(i))) != 0; ++i) {}
    if (copy[0] == '\0') {
        call.text.append("<none>");
        return;
    }
    // The mask is applied after the NUL scan, so a byte it clears to zero ends the appended text
    // there.
    for (int i = 0; copy[i] != '\0'; ++i) copy[i] = static_cast<char>(copy[i] & call.record.valueMask);
    call.text.append(copy);
}
}  // namespace

void appendHexWithChars(LineText& text, const FieldBytes& bytes, uint8_t hexMask, uint8_t charMask) {
    appendDottedHex(text, bytes, bytes.length, hexMask);
    // The trailing dot is removed before padding, because dropFinalDot only looks at the last
    // character. Blanks then fill up to column 45, counted from the line's start, which includes
    // the 21-character prefix, so four bytes give 21 + 11 characters and 13 blanks. The capacity
    // check stops the padding when the text cannot grow.
    if (text.back() == '.') text.popBack();
    while (text.size() < kCharacterColumn && text.size() < text.capacity()) text.push(' ');
    appendShownChars(text, bytes, bytes.length, charMask);
}

void renderByDisplayType(FieldCall& call) {
    FieldRecord& record = call.record;
    const FieldBytes& bytes = call.bytes;
    const uint8_t mask = record.valueMask;
    // Only the bits in kDisplayTypeBits choose the case; renderObjectIdentifier alone receives the
    // whole displayType.
    const unsigned type = record.displayType & kDisplayTypeBits;
    LineText& text = call.text;

    switch (type) {
        case kDisplayNumber:
        case kDisplayNumber2: appendNumber(call, false); break;
        case kDisplayNumberLE: appendNumber(call, true); break;
        case kDisplayDotted:
            appendDottedDecimal(text, bytes, bytes.length, mask);
            call.dropFinalDot = true;
            break;
        case kDisplayHex:
            appendDottedHex(text, bytes, bytes.length, mask);
            call.dropFinalDot = true;
            break;
        case kDisplayHexReversed:
            // Bytes 0A 0B 0C give "0C.0B.0A" once the final dot is dropped.
            for (int i = bytes.length - 1; i >= 0; --i) {
                appendHexByte(text, bytes.at(i) & mask);
                text.push('.');
            }
            call.dropFinalDot = true;
            break;
        case kDisplayBits: appendBitDiagram(call); break;
        // The characters ignore valueMask, as do the characters of the hex-and-character types
        // below, whose hex part is masked.
        case kDisplayChars: appendShownChars(text, bytes, bytes.length, 0xFF); break;
        case kDisplayText: appendText(call); break;
        case kDisplayHexChars:
        case kDisplayHexChars2:
            appendHexWithChars(text, bytes, mask, 0xFF);
            break;
        case kDisplayOid:
        case kDisplayOidSuffix: renderObjectIdentifier(text, bytes, record.displayType, mask); break;
        case kDisplayDate6:
        case kDisplayDateTime:
        case kDisplayTimeDate:
        case kDisplayPackedDate:
        case kDisplayPackedTime:
            renderDateTime(text, bytes, type);
            // These renderings clear any name chooseValueName set, so finishLine adds no name in
            // parentheses.
            call.valueName = nullptr;
            break;
        case kDisplaySplitWord:
        case kDisplaySplitLow:
        case kDisplayHopsCost:
        case kDisplaySplitLow2: renderSplitWord(text, bytes, type); break;
        case kDisplayNetbios:
            renderNetbiosName(text, bytes);
            call.valueName = nullptr;
            break;
        case kDisplayEscaped:
            renderEscapedChars(text, bytes);
            call.valueName = nullptr;
            break;
        case kDisplaySeconds31:
        case kDisplaySeconds2000:
        case kDisplaySecondsLE:
            // When renderSeconds returns false, the field's bytes are shown as dotted hex instead.
            if (!renderSeconds(text, bytes, type)) {
                appendDottedHex(text, bytes, bytes.length, mask);
                call.dropFinalDot = true;
            }
            break;
        case kDisplayIpv6: renderIpv6Address(text, bytes); break;
        case kDisplayDnsName:
            renderDnsName(call);
            call.valueName = nullptr;
            break;
        case kDisplayNtpTime:
            renderNtpTimestamp(call);
            call.valueName = nullptr;
            break;
        case kDisplayNtpShort:
            renderNtpShort(call);
            call.valueName = nullptr;
            break;
        case kDisplayDecimalText: renderDecimalText(call); break;
        case kDisplayNumber64: appendNumber64(call); break;
        default: break;  // 9, 12-14 and 37-127 show the prefix alone
    }
}

}  // namespace netsift
