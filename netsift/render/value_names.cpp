// The name of a field's value, chosen by the record's nameTableNo: a table lookup, one
// of the fixed texts of table 55, or one of the fixed status words.
#include "base/frame_access.h"
#include "render/field_call.h"
#include "files/name_lookup.h"

namespace netsift {

namespace {
constexpr unsigned kHardwareAddressNames = 0;
constexpr unsigned kTypeFieldNames = 2;
constexpr unsigned kContextTableA = 45;   // keyed by the byte before the field, then its first byte
constexpr unsigned kContextTableB = 119;
constexpr unsigned kFirstFixedText = 142;  // 142-249 select a text of table 55
constexpr unsigned kFixedTextTable = 55;
constexpr unsigned kOkIfZero = 250;
constexpr unsigned kOkIfNonzero = 251;
constexpr unsigned kYesIfNonzero = 252;
constexpr unsigned kYesIfZero = 253;

template <std::size_t N>
void gatherBytes(const FieldBytes& bytes, uint8_t (&into)[N]) {
    if (bytes.whole && bytes.length >= static_cast<int>(N)) {
        std::memcpy(into, bytes.whole, N);
        return;
    }
    for (std::size_t i = 0; i < N; ++i) into[i] = bytes.at(static_cast<int>(i));
}
}  // namespace

void chooseValueName(FieldCall& call) {
    FieldRecord& record = call.record;
    const unsigned table = recordNameTable(call.scope.data, record);
    const uint8_t maskedFirst = call.bytes.at(0) & record.valueMask;

    if (table == kHardwareAddressNames) {
        uint8_t address[6];
        gatherBytes(call.bytes, address);
        // The marker turns an unlisted address's record to table 1, so later elements of
        // a repeated group are named as vendor prefixes directly.
        call.valueName = nameHardwareAddress(call.scope.data, call.scope.addressName, address, &record.nameTableNo);
    } else if (table == kTypeFieldNames) {
        uint8_t field[2];
        gatherBytes(call.bytes, field);
        call.valueName = nameTypeField(call.scope.data, field);
    } else if (table == kContextTableA || table == kContextTableB) {
        const uint8_t key[2] = {call.bytes.frame.at(record.frameOffset - 1), call.bytes.at(0)};
        call.valueName = lookupName(call.scope.data, key, 2, table);
    } else if (table < kFirstFixedText || table >= kFirstExtensionTable) {
        uint8_t key[255];
        if (record.valueMask != 0xFF && record.byteLength == 1) {
            key[0] = maskedFirst;
            call.valueName = lookupName(call.scope.data, key, 1, table);
        } else {
            // Only the field's own bytes make the key.
            call.valueName = lookupName(call.scope.data, call.bytes.read(record.byteLength, key), record.byteLength, table);
        }
    } else if (table < kOkIfZero) {
        const uint8_t key = static_cast<uint8_t>(table);
        call.valueName = lookupName(call.scope.data, &key, 1, kFixedTextTable);
    } else if (table == kOkIfZero) {
        call.valueName = maskedFirst == 0 ? "OK" : "failed";
    } else if (table == kOkIfNonzero) {
        call.valueName = maskedFirst != 0 ? "OK" : "failed";
    } else if (table == kYesIfNonzero) {
        call.valueName = maskedFirst != 0 ? "yes" : "no";
    } else if (table == kYesIfZero) {
        call.valueName = maskedFirst == 0 ? "yes" : "no";
    }
    // 254 and 255 name only bit diagrams, which make the name themselves.
}

}  // namespace netsift
