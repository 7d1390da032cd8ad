// The text of one field line: the layer and name columns, the value rendered by record
// kind and display type, and the value's name in parentheses.
#include "render/field_formatter.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "base/option_word.h"
#include "base/text_format.h"
#include "render/extended_renderers.h"
#include "render/field_call.h"

namespace netsift {

namespace {
constexpr std::size_t kShownLayerLength = 5;
constexpr std::size_t kShownNameLength = 14;

// A header length in 32-bit words: "5 (20 bytes)".
void appendWordsAndBytes(LineText& text, unsigned words) {
    appendUnsigned(text, words);
    text.append(" (");
    appendUnsigned(text, words * 4);
    text.append(" bytes)");
}

// Little-endian like display type 1, so only the first four bytes count in the number;
// the status, though, looks at every byte, so a failure code in a longer field is never
// reported as "OK".
void appendStatusNumber(FieldCall& call, bool okWhenZero) {
    const int length = call.bytes.length;
    uint32_t value = 0;
    bool anyByteSet = false;
    for (int i = length - 1; i >= 0; --i) {
        value = value * 256 + call.bytes.at(i);
        anyByteSet = anyByteSet || call.bytes.at(i) != 0;
    }
    appendUnsigned(call.text, value);
    const bool ok = okWhenZero ? !anyByteSet : anyByteSet;
    call.valueName = ok ? "OK" : "Failed";
}

bool kindHasRendering(uint8_t kind) {
    switch (kind) {
        case kKindField: case kKindPayload: case kKindHighNibble: case kKindHeaderLength:
        case kKindFragmentOffset: case kKindDataOffset: case kKindStatusZeroOk:
        case kKindStatusNonzeroOk: case kKindFlagNames: case kKindBits5to2: case kKindTenBit:
        case kKindFragmentBytes: case kKindBitField:
            return true;
        default:
            return false;
    }
}

// Kinds with a rendering of their own read one or two bytes from the field's start; a
// shorter field reads the missing byte as 0. The other kinds write nothing, not even the
// prefix, so their line holds only a value name, if any.
void renderByRecordKind(FieldCall& call) {
    FieldRecord& record = call.record;
    // Most records are plain fields, shown by their display type alone.
    if (record.recordKind == kKindField || record.recordKind == kKindPayload) {
        formatLinePrefix(call.scope.data, record, call.text);
        renderByDisplayType(call);
        return;
    }
    if (!kindHasRendering(record.recordKind)) return;
    const unsigned first = call.bytes.at(0);
    const unsigned second = call.bytes.at(1);
    LineText& text = call.text;

    formatLinePrefix(call.scope.data, record, text);
    switch (record.recordKind) {
        case kKindHighNibble: appendUnsigned(text, first >> 4); break;
        case kKindHeaderLength: appendWordsAndBytes(text, first & 0x0F); break;
        case kKindFragmentOffset: appendUnsigned(text, (first & 0x1F) * 256 + second); break;
        case kKindDataOffset: appendWordsAndBytes(text, first >> 4); break;
        case kKindStatusZeroOk: appendStatusNumber(call, true); break;
        case kKindStatusNonzeroOk: appendStatusNumber(call, false); break;
        case kKindFlagNames:
            renderFlagNames(text, record, static_cast<uint8_t>(first));
            call.dropFinalDot = true;
            break;
        case kKindBits5to2: appendUnsigned(text, (first & 0x3C) >> 2); break;
        case kKindTenBit: appendUnsigned(text, (first & 0x03) * 256 + second); break;
        case kKindFragmentBytes: renderFragmentBytes(call); break;
        case kKindBitField: renderBitField(call); break;
        default: renderByDisplayType(call); break;  // kinds 0 and 254
    }
}

void finishLine(FieldCall& call) {
    if (call.dropFinalDot && call.text.back() == '.') call.text.popBack();
    if (!call.valueName) return;
    call.text.append(" (");
    call.text.append(call.valueName);
    call.text.push(')');
}
}  // namespace

void formatLinePrefix(const DataFiles& data, const FieldRecord& record, LineText& destination) {
    static_assert(std::endian::native == std::endian::little, "the columns are composed as little-endian words");
    static_assert(offsetof(FieldRecord, fieldName) == 0 && sizeof record.fieldName + 1 == 16,
                  "the name is read as two words, the byte after it included");
    // The name may fill all 15 bytes with no NUL; only 14 characters are ever shown, up to
    // its first NUL, then blanks. Two words find the first NUL (the lowest byte that the
    // zero-byte test marks is exact) and blend the name with blanks without a loop.
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    constexpr uint64_t kBlanks = 0x2020202020202020ull;
    uint64_t low, high;
    std::memcpy(&low, reinterpret_cast<const char*>(&record), 8);
    std::memcpy(&high, reinterpret_cast<const char*>(&record) + 8, 8);
    high &= 0x0000FFFFFFFFFFFFull;  // bytes 14 and 15 end the column
    const uint64_t lowZeros = (low - kOnes) & ~low & kHighs;
    const uint64_t highZeros = (high - kOnes) & ~high & kHighs;
    const uint64_t keepLow = ((lowZeros & (0 - lowZeros)) >> 7) - 1;
    const uint64_t keepHigh = (((highZeros & (0 - highZeros)) >> 7) - 1) & (0 - static_cast<uint64_t>(lowZeros == 0));
    low = (low & keepLow) | (kBlanks & ~keepLow);
    high = (high & keepHigh) | (kBlanks & ~keepHigh);

    constexpr std::size_t kPrefixLength = kShownLayerLength + 1 + kShownNameLength + 1;
    const uint64_t column = layerColumnWord(data, record.layerIndex);
    destination.clear();
    if (char* out = destination.extend(kPrefixLength)) {
        std::memcpy(out, &column, kShownLayerLength + 1);
        std::memcpy(out + kShownLayerLength + 1, &low, 8);
        std::memcpy(out + kShownLayerLength + 1 + 8, &high, kPrefixLength - (kShownLayerLength + 1 + 8));
        return;
    }
    char prefix[kShownLayerLength + 1 + 16];
    std::memcpy(prefix, &column, 8);
    std::memcpy(prefix + kShownLayerLength + 1, &low, 8);
    std::memcpy(prefix + kShownLayerLength + 1 + 8, &high, 8);
    // Only a text narrower than the prefix gets here, and it keeps what fits.
    for (std::size_t i = 0; i < kPrefixLength; ++i) destination.push(prefix[i]);
}

bool completeFieldCanShow(const RenderScope& scope, const FieldRecord& record) {
    if ((record.visibility & ~(kVisibilityRoleMask | kVisibilityExtensionNames)) == 0) return false;
    if (record.displayType == kDisplaySeparator && !(scope.options & OptionWord::separators)) return false;
    if (record.byteLength == 0 || record.recordKind == kKindLayerTitle) return true;
    return kindHasRendering(record.recordKind) || (record.displayType & kDisplayNamed);
}

uint8_t formatField(const RenderScope& scope, FieldRecord& record, LineText& lineText, int decodableLength) {
    // A role alone shows nothing, nor does the choice of name table.
    if ((record.visibility & ~(kVisibilityRoleMask | kVisibilityExtensionNames)) == 0) return 1;
    const bool separatorsShown = scope.options & OptionWord::separators;
    if (record.displayType == kDisplaySeparator && !separatorsShown) return 1;
    if (record.byteLength == 0 && record.displayType != kDisplaySeparator && record.recordKind != kKindLayerTitle) {
        formatLinePrefix(scope.data, record, lineText);
        lineText.append("<none>");
        return 1;
    }

    const int end = record.frameOffset + record.byteLength;
    if (end > decodableLength) {
        if (record.frameOffset >= decodableLength) return 1;
        // The stored line carries the shortened length, so a host marks only the bytes
        // that are there.
        record.byteLength = static_cast<uint8_t>(decodableLength - record.frameOffset);
        FieldCall call{scope, record, fieldBytesOf(scope.frame, record, record.byteLength), lineText};
        formatLinePrefix(scope.data, record, lineText);
        renderCutField(call);
        if (call.dropFinalDot && lineText.back() == '.') lineText.popBack();
        return 0;
    }

    FieldCall call{scope, record, fieldBytesOf(scope.frame, record, record.byteLength), lineText};
    if (record.displayType & kDisplayNamed) chooseValueName(call);
    renderByRecordKind(call);
    finishLine(call);
    return 1;
}

}  // namespace netsift
