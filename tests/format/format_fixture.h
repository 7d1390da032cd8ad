// A frame and a record handed to formatField, the way the walk hands them over.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/field_formatter.h"
#include "files/field_record.h"

namespace netsift::testing {

constexpr std::size_t kPrefixLength = 21;

inline FieldRecord makeRecord(uint8_t displayType, uint8_t byteLength, int16_t frameOffset = 0, uint8_t recordKind = 0) {
    FieldRecord record{};
    std::strncpy(record.fieldName, "Field", sizeof record.fieldName);
    record.visibility = 0x07;
    record.frameOffset = frameOffset;
    record.byteLength = byteLength;
    record.displayType = displayType;
    record.recordKind = recordKind;
    record.valueMask = 0xFF;
    return record;
}

struct Formatted {
    std::string text;
    int result;
    FieldRecord record;  // as formatField left it

    // The text behind the 21-character prefix (checked to be there).
    std::string value() const {
        EXPECT_GE(text.size(), kPrefixLength) << text;
        return text.size() >= kPrefixLength ? text.substr(kPrefixLength) : text;
    }
};

class FormatFixture : public ::testing::Test {
protected:
    // Formats record over frame; the decodable length is the frame's length unless given.
    Formatted format(FieldRecord record, const std::vector<uint8_t>& bytes, int decodable = -1, uint16_t options = 0x02) {
        frame = bytes;
        frameLength = static_cast<uint16_t>(frame.size());
        const RenderScope scope{files, FrameView{frame.data(), frameLength}, options, addressName};
        char buffer[512];
        LineText text(buffer, sizeof buffer);
        const int result = formatField(scope, record, text, decodable < 0 ? frameLength : decodable);
        // A NUL inside a line would cut it when stored: the text is exactly its characters.
        EXPECT_EQ(text.size(), std::strlen(text.c_str()));
        return {text.c_str(), result, record};
    }

    DataFiles files;  // no descriptions; name tables as a test installs them
    AddressNameBuffer addressName = {};
    std::vector<uint8_t> frame;
    uint16_t frameLength = 0;
};

}  // namespace netsift::testing
