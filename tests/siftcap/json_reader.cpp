#include "json_reader.h"

#include <cstdlib>
#include <stdexcept>

namespace siftcap::testing {

// Non-objects have no members, so this is false for them.
bool JsonValue::has(std::string_view key) const {
    for (const auto& member : members)
        if (member.first == key) return true;
    return false;
}

// With duplicate keys the first one written is returned.
const JsonValue& JsonValue::at(std::string_view key) const {
    for (const auto& member : members)
        if (member.first == key) return member.second;
    throw std::out_of_range("no member " + std::string(key));
}

// Written order, duplicates included.
std::vector<std::string> JsonValue::keys() const {
    std::vector<std::string> names;
    for (const auto& member : members) names.push_back(member.first);
    return names;
}

namespace {

// at is the index of the next unread character, and a successful read leaves it just past what was
// read. After a failure it is not restored, and the parse is abandoned.
struct Reader {
    std::string_view text;
    size_t at = 0;

    void skipBlanks() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    }
    // Blanks are skipped before the character is tested, even when it does not match.
    bool take(char c) {
        skipBlanks();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // No blanks are skipped, and substr clamps at the end, so "tru" at the end of the text fails.
    bool takeWord(std::string_view word) {
        if (text.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }

    // The opening quote goes through take, so leading blanks are allowed. Raw bytes below 0x20 are
    // rejected, bytes of 0x80 and above are copied unchecked, and a missing closing quote falls
    // through to false.
    bool readString(std::string& out) {
        if (!take('"')) return false;
        while (at < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[at++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                continue;
            }
            if (at >= text.size()) return false;
            const char escape = text[at++];
            switch (escape) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    if (at + 4 > text.size()) return false;
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char h = text[at++];
                        code <<= 4;
                        if (h >= '0' && h <= '9') code |= h - '0';
                        else if (h >= 'a' && h <= 'f') code |= h - 'a' + 10;
                        else if (h >= 'A' && h <= 'F') code |= h - 'A' + 10;
                        else return false;
                    }
                    if (code > 0xFF) return false;  // siftcap writes bytes only
                    out.push_back(static_cast<char>(code));
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    // Follows the JSON grammar: "-0.5e+3" is accepted, but "+1", ".5" and "1." fail, and "01"
    // reads only "0" so parseJson then rejects the leftover "1".
    bool readNumber(double& out) {
        const size_t start = at;
        if (at < text.size() && text[at] == '-') ++at;
        if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
        if (text[at] == '0') ++at;
        else while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at < text.size() && text[at] == '.') {
            ++at;
            if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        }
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            ++at;
            if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
            if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        }
        // The matched span is copied because the view need not end in a NUL, and strtod reads
        // until it stops.
        out = std::strtod(std::string(text.substr(start, at - start)).c_str(), nullptr);
        return true;
    }

    // Chooses the kind from the first character. depth rises per nesting, so 65 nested empty
    // arrays parse while 66 fail.
    bool readValue(JsonValue& value, int depth) {
        if (depth > 64) return false;
        skipBlanks();
        if (at >= text.size()) return false;
        const char c = text[at];
        if (c == '"') {
            value.kind = JsonValue::Kind::kString;
            return readString(value.text);
        }
        if (c == '{') {
            ++at;
            value.kind = JsonValue::Kind::kObject;
            // take skips blanks, so "{ }" is an empty object.
            if (take('}')) return true;
            do {
                std::string key;
                skipBlanks();
                if (!readString(key) || !take(':')) return false;
                JsonValue member;
                if (!readValue(member, depth + 1)) return false;
                // A repeated key is appended, not replaced.
                value.members.push_back({std::move(key), std::move(member)});
            } while (take(','));
            return take('}');
        }
        if (c == '[') {
            ++at;
            value.kind = JsonValue::Kind::kArray;
            if (take(']')) return true;
            do {
                JsonValue item;
                if (!readValue(item, depth + 1)) return false;
                value.items.push_back(std::move(item));
            } while (take(','));
            return take(']');
        }
        // Literals are matched by prefix. "trueX" matches here and fails later, on the leftover
        // text or the missing separator.
        if (takeWord("true")) {
            value.kind = JsonValue::Kind::kBool;
            value.boolean = true;
            return true;
        }
        if (takeWord("false")) {
            value.kind = JsonValue::Kind::kBool;
            return true;
        }
        // null keeps the default kind, kNull.
        if (takeWord("null")) return true;
        // Anything else must be a number, and readNumber fails on text such as "x".
        value.kind = JsonValue::Kind::kNumber;
        return readNumber(value.number);
    }
};

}  // namespace

// Empty or blank text fails in readValue. Trailing blanks are allowed, but any other leftover
// character gives nullopt.
std::optional<JsonValue> parseJson(std::string_view text) {
    Reader reader{text};
    JsonValue value;
    if (!reader.readValue(value, 0)) return std::nullopt;
    reader.skipBlanks();
    if (reader.at != text.size()) return std::nullopt;
    return value;
}

}  // namespace siftcap::testing
