#include "name_source.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "files/name_file.h"
#include "vocabulary.h"

namespace netsift::data {

namespace {

constexpr unsigned kKeyLimit = 6;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return std::string(text);
}

// Table names are what names= refers to, so they must not read as a number, a
// fixed text or a rendering keyword.
bool isTableName(std::string_view name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front()))) return false;
    if (valueOf(kNamingSelectors, name)) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

std::string keyText(const std::array<uint8_t, 6>& key, unsigned length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned i = 0; i < length; ++i) text += {digits[key[i] >> 4], digits[key[i] & 15]};
    return text;
}

std::optional<NameTableSource> parseTableLine(const SourceFile& source, const SourceLine& line, Diagnostics& errors) {
    auto reject = [&](std::string message) {
        errors.push_back({source.path, line.number, std::move(message)});
        return std::nullopt;
    };
    const auto& t = line.tokens;
    if (t[0].text != "table") return reject("the file must begin with: table NUMBER NAME [keylength=N]");
    if (t.size() < 3 || t.size() > 4) return reject("a table line is: table NUMBER NAME [keylength=N]");
    NameTableSource table;
    table.file = source.path;
    table.line = line.number;
    const auto number = parseNumber(t[1].text);
    if (!number || *number < 0 || *number >= static_cast<long>(kNameTableSlots))
        return reject("table number '" + t[1].text + "' is not a number from 0 to 141");
    table.number = static_cast<unsigned>(*number);
    table.name = t[2].text;
    if (!isTableName(table.name))
        return reject("table name '" + table.name +
                      "' must begin with a letter and hold letters, digits, '-' and '_' (and not be a names= keyword)");
    const FixedTable* fixed = fixedTableNumbered(table.number);
    if (fixed && fixed->name != table.name)
        return reject("table " + std::to_string(table.number) + " is named '" + std::string(fixed->name) + "'");
    if (const FixedTable* named = fixedTableNamed(table.name); named && named->number != table.number)
        return reject("table '" + table.name + "' is number " + std::to_string(named->number));
    if (fixed) table.keyLength = fixed->keyLength;
    if (t.size() == 4) {
        if (!t[3].text.starts_with("keylength=")) return reject("unknown option '" + t[3].text + "' (keylength=N)");
        const auto length = parseNumber(std::string_view(t[3].text).substr(10));
        if (!length || *length < 1 || *length > static_cast<long>(kKeyLimit))
            return reject("keylength must be a number from 1 to 6");
        if (fixed && static_cast<unsigned>(*length) != fixed->keyLength)
            return reject("the keys of table " + std::to_string(table.number) + " have " +
                          std::to_string(fixed->keyLength) + " bytes");
        table.keyLength = static_cast<unsigned>(*length);
    }
    return table;
}

}  // namespace

bool parseKey(std::string_view text, std::array<uint8_t, 6>& key, unsigned& length) {
    key = {};
    length = 0;
    const bool separated = text.find_first_of(":-") != std::string_view::npos;
    if (!separated) {
        if (text.empty() || text.size() % 2 != 0 || text.size() > 2 * kKeyLimit) return false;
        for (std::size_t i = 0; i < text.size(); i += 2) {
            const int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
            if (high < 0 || low < 0) return false;
            key[length++] = static_cast<uint8_t>(high << 4 | low);
        }
        return true;
    }
    // ethers style: one or two digits per byte
    while (true) {
        const std::size_t separator = text.find_first_of(":-");
        const std::string_view group = text.substr(0, separator);
        if (group.empty() || group.size() > 2 || length == kKeyLimit) return false;
        int value = 0;
        for (char c : group) {
            if (hexDigit(c) < 0) return false;
            value = value << 4 | hexDigit(c);
        }
        key[length++] = static_cast<uint8_t>(value);
        if (separator == std::string_view::npos) return true;
        text.remove_prefix(separator + 1);
    }
}

std::vector<NameTableSource> parseNameSources(const std::vector<SourceFile>& sources, Diagnostics& errors) {
    std::map<unsigned, NameTableSource> byNumber;
    std::map<std::string, std::string> nameDefinedAt;
    for (const auto& source : sources) {
        const auto lines = splitSource(source, errors);
        if (lines.empty()) {
            errors.push_back({source.path, 0, "holds no table line"});
            continue;
        }
        auto table = parseTableLine(source, lines.front(), errors);
        if (!table) continue;
        std::map<std::array<uint8_t, 6>, int> keyLine;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const auto& line = lines[i];
            auto reject = [&](std::string message) { errors.push_back({source.path, line.number, std::move(message)}); };
            if (line.tokens[0].text == "table" && !line.tokens[0].quoted) {
                reject("a file holds one table; start another file for this one");
                continue;
            }
            NameEntry entry;
            entry.line = line.number;
            unsigned length;
            if (!parseKey(line.tokens[0].text, entry.key, length)) {
                reject("key '" + line.tokens[0].text + "' is not hex bytes (0800, 08:00:20:09:4e:d2 or 08-00-20-09-4e-d2)");
                continue;
            }
            if (table->keyLength == 0) table->keyLength = length;
            if (length != table->keyLength) {
                reject("key '" + line.tokens[0].text + "' has " + std::to_string(length) + " bytes; the keys of table " +
                       std::to_string(table->number) + " have " + std::to_string(table->keyLength));
                continue;
            }
            const std::string rest = trimmed(std::string_view(line.text).substr(line.tokens[0].end));
            if (!rest.empty() && rest.front() == '"') {
                if (line.tokens.size() != 2) {
                    reject("nothing may follow a quoted name");
                    continue;
                }
                entry.name = line.tokens[1].text;
            } else {
                entry.name = rest;
            }
            if (entry.name.empty()) {
                reject("key " + keyText(entry.key, length) + " has no name");
                continue;
            }
            if (const auto [previous, fresh] = keyLine.emplace(entry.key, line.number); !fresh) {
                reject("key " + keyText(entry.key, length) + " is already listed on line " +
                       std::to_string(previous->second));
                continue;
            }
            table->entries.push_back(std::move(entry));
        }
        if (table->keyLength == 0) {
            errors.push_back({source.path, table->line, "an empty table needs keylength=N"});
            continue;
        }
        const std::string where = source.path + ":" + std::to_string(table->line);
        if (const auto previous = byNumber.find(table->number); previous != byNumber.end()) {
            errors.push_back({source.path, table->line, "table " + std::to_string(table->number) +
                                                            " is already defined at " + previous->second.file + ":" +
                                                            std::to_string(previous->second.line)});
            continue;
        }
        if (const auto [previous, fresh] = nameDefinedAt.emplace(table->name, where); !fresh) {
            errors.push_back({source.path, table->line, "table name '" + table->name + "' is already used at " + previous->second});
            continue;
        }
        byNumber.emplace(table->number, std::move(*table));
    }
    std::vector<NameTableSource> tables;
    for (auto& [number, table] : byNumber) tables.push_back(std::move(table));
    return tables;
}

}  // namespace netsift::data
