// A small strict JSON reader for checking siftcap's JSON Lines in the tests.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace siftcap::testing {

struct JsonMember;

struct JsonValue {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
    bool boolean = false;
    double number = 0;
    std::string text;  // \u00XX escapes come back as the single byte XX
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;  // in the order written

    bool has(std::string_view key) const;
    const JsonValue& at(std::string_view key) const;  // throws when absent
    std::vector<std::string> keys() const;
};

// A member of an object. Its own type, not a std::pair: a pair of a type still being
// defined cannot be named inside that type.
struct JsonMember {
    std::string first;  // the key
    JsonValue second;   // the value
};

// The whole text must be one value (surrounding blanks allowed); nullopt when it is not.
std::optional<JsonValue> parseJson(std::string_view text);

}  // namespace siftcap::testing
