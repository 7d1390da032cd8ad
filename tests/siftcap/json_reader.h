// A small strict JSON reader for checking siftcap's JSON Lines in the tests.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace siftcap::testing {

struct JsonValue {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
    bool boolean = false;
    double number = 0;
    std::string text;  // \u00XX escapes come back as the single byte XX
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in the order written

    bool has(std::string_view key) const;
    const JsonValue& at(std::string_view key) const;  // throws when absent
    std::vector<std::string> keys() const;
};

// The whole text must be one value (surrounding blanks allowed); nullopt when it is not.
std::optional<JsonValue> parseJson(std::string_view text);

}  // namespace siftcap::testing
