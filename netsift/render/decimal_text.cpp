// Display type 35: a number written in ASCII digits inside the frame, such as a syslog
// priority "<134>". Text protocols carry their codes this way; reading the digits as a
// value lets bit fields split the code (facility and severity) and tables name the parts.
#include "render/extended_renderers.h"
#include "base/text_format.h"

namespace netsift {

namespace {
constexpr int kMaxDigits = 5;  // enough for every 16-bit value
}

std::optional<uint16_t> decimalTextValue(const FieldBytes& bytes) {
    int at = bytes.length > 0 && bytes.at(0) == '<' ? 1 : 0;
    uint32_t value = 0;
    int digits = 0;
    for (; at < bytes.length && digits < kMaxDigits; ++at, ++digits) {
        const uint8_t byte = bytes.at(at);
        if (byte < '0' || byte > '9') break;
        value = value * 10 + (byte - '0');
    }
    if (digits == 0 || value > 0xFFFF) return std::nullopt;
    if (digits == kMaxDigits && at < bytes.length && bytes.at(at) >= '0' && bytes.at(at) <= '9') return std::nullopt;
    return static_cast<uint16_t>(value);
}

void renderDecimalText(FieldCall& call) {
    call.valueName = nullptr;
    if (const auto value = decimalTextValue(call.bytes)) {
        appendUnsigned(call.text, *value);
        return;
    }
    renderEscapedChars(call.text, call.bytes);
}

}  // namespace netsift
