// A field record as its 26 bytes in PROTOCOL.PTC, the same in the fixed templates (before
// scrambling) and in the graph section's templates.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/little_endian.h"
#include "files/field_record.h"

namespace netsift::data {

inline void putRecord(std::vector<uint8_t>& out, const FieldRecord& record) {
    out.insert(out.end(), record.fieldName, record.fieldName + sizeof record.fieldName);
    out.push_back(record.layerIndex);
    out.push_back(record.visibility);
    out.push_back(static_cast<uint8_t>(record.frameOffset));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(record.frameOffset) >> 8));
    for (uint8_t byte : {record.byteLength, record.displayType, record.recordKind, record.nameTableNo,
                         record.bitRange, record.valueMask, record.repeatCount})
        out.push_back(byte);
}

inline FieldRecord recordAt(const uint8_t* bytes) {
    FieldRecord record{};
    std::memcpy(record.fieldName, bytes, sizeof record.fieldName);
    record.layerIndex = bytes[15];
    record.visibility = bytes[16];
    record.frameOffset = static_cast<int16_t>(wordAt(bytes + 17));
    record.byteLength = bytes[19];
    record.displayType = bytes[20];
    record.recordKind = bytes[21];
    record.nameTableNo = bytes[22];
    record.bitRange = bytes[23];
    record.valueMask = bytes[24];
    record.repeatCount = bytes[25];
    return record;
}

}  // namespace netsift::data
