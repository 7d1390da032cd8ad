/*
 * Parses the name-table sources, where each file opens with a table or extension-table line
 * followed by key and name lines. parseNameSources works in three passes over the files. It first
 * reads every header, then resolves continues= against plain tables by name, copying their key
 * length and decimal form, and finally parses the entries, checking key form, length and
 * duplicates before refusing repeated table numbers or names. Every problem is pushed to the
 * shared Diagnostics and the offending line or file is skipped, so one run reports all errors.
 * Tables come back ordered by (extension, number).
 */
#include "name_source.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "files/name_file.h"
#include "graph_source.h"
#include "vocabulary.h"

namespace netsift::data {

namespace {

// Keys fit the six-byte arrays used throughout, and both parseKey and keylength= enforce this
// limit.
constexpr unsigned kKeyLimit = 6;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Spaces and tabs are trimmed at both ends, but a carriage return only at the end, so CRLF files
// leave no stray '\r' in a name.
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

// Writes the first length bytes as uppercase hex with no separators, for messages; {0x08, 0x00}
// with length 2 gives "0800".
std::string keyText(const std::array<uint8_t, 6>& key, unsigned length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned i = 0; i < length; ++i) text += {digits[key[i] >> 4], digits[key[i] & 15]};
    return text;
}

// Returns the header, or nullopt after pushing exactly one message. Key length stays 0 unless a
// fixed table or keylength= sets it; parseNameSources later fills it from a continued table or
// from the first key.
std::optional<NameTableSource> parseTableLine(const SourceFile& source, const SourceLine& line, Diagnostics& errors) {
    auto reject = [&](std::string message) {
        errors.push_back({source.path, line.number, std::move(message)});
        return std::nullopt;
    };
    const auto& t = line.tokens;
    const bool extension = t[0].text == "extension-table";
    if (t[0].text != "table" && !extension)
        return reject("the file must begin with: table NUMBER NAME [keylength=N] (or extension-table NUMBER NAME ...)");
    if (t.size() < 3 || t.size() > (extension ? 6 : 5))
        return reject(extension ? "an extension table line is: extension-table NUMBER NAME [keylength=N] [keys=decimal] [continues=TABLE]"
                                : "a table line is: table NUMBER NAME [keylength=N] [keys=decimal]");
    NameTableSource table;
    table.file = source.path;
    table.line = line.number;
    table.extension = extension;
    // Plain and extension tables have separate number ranges, so the same number may appear once
    // in each.
    const unsigned slots = extension ? names::kExtensionTables : kNameTableSlots;
    const auto number = parseNumber(t[1].text);
    if (!number || *number < 0 || *number >= static_cast<long>(slots))
        return reject("table number '" + t[1].text + "' is not a number from 0 to " + std::to_string(slots - 1));
    table.number = static_cast<unsigned>(*number);
    table.name = t[2].text;
    if (!isTableName(table.name))
        return reject("table name '" + table.name +
                      "' must begin with a letter and hold letters, digits, '-' and '_' (and not be a names= keyword)");
    // A fixed table number forces its name and key length, and a fixed name may not be used at
    // another number or for an extension table.
    const FixedTable* fixed = extension ? nullptr : fixedTableNumbered(table.number);
    if (fixed && fixed->name != table.name)
        return reject("table " + std::to_string(table.number) + " is named '" + std::string(fixed->name) + "'");
    if (const FixedTable* named = fixedTableNamed(table.name); named && (extension || named->number != table.number))
        return reject("table '" + table.name + "' is number " + std::to_string(named->number));
    if (fixed) table.keyLength = fixed->keyLength;
    bool lengthGiven = false;
    // Each option may appear once: a repeated keys=decimal or continues= fails its own test, falls
    // through to the keylength= check and is reported as unknown, as is a second keylength=.
    for (std::size_t i = 3; i < t.size(); ++i) {
        if (t[i].text == "keys=decimal" && !table.decimalKeys) {
            table.decimalKeys = true;
            continue;
        }
        if (extension && t[i].text.starts_with("continues=") && table.continuesName.empty()) {
            table.continuesName = t[i].text.substr(10);
            if (table.continuesName.empty()) return reject("continues= needs the name of a table");
            continue;
        }
        if (!t[i].text.starts_with("keylength=") || lengthGiven)
            return reject("unknown option '" + t[i].text + (extension ? "' (keylength=N, keys=decimal, continues=TABLE)"
                                                                      : "' (keylength=N, keys=decimal)"));
        lengthGiven = true;
        // The substr(10) call skips the ten characters of "keylength=", so "keylength=2" leaves
        // "2".
        const auto length = parseNumber(std::string_view(t[i].text).substr(10));
        if (!length || *length < 1 || *length > static_cast<long>(kKeyLimit))
            return reject("keylength must be a number from 1 to 6");
        if (fixed && static_cast<unsigned>(*length) != fixed->keyLength)
            return reject("the keys of table " + std::to_string(table.number) + " have " +
                          std::to_string(fixed->keyLength) + " bytes");
        table.keyLength = static_cast<unsigned>(*length);
    }
    // This runs before any continues= inheritance, so an extension table with keys=decimal must
    // give keylength= itself.
    if (table.decimalKeys && table.keyLength == 0) return reject("keys=decimal needs keylength=N");
    return table;
}

std::string tableLabel(const NameTableSource& table) {
    return (table.extension ? "extension table " : "table ") + std::to_string(table.number);
}

}  // namespace

// Two forms are accepted. Unseparated text is an even count of hex digits, two per byte, so "0800"
// gives 08 00 with length 2. Text with ':' or '-' takes one or two digits per group, so "8:0:20"
// gives 08 00 20, and the two separators may be mixed. The key is zeroed first, so bytes past
// length are 0 and whole-array comparisons of keys stay consistent.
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
        // An empty group catches doubled or trailing separators ("08::00", "08:"), and the length
        // test refuses a seventh group before it is written.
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
    // Table lines first: a table that continues another may come before it in file order.
    struct Pending {
        const SourceFile* source;
        std::vector<SourceLine> lines;
        NameTableSource table;
    };
    std::vector<Pending> pending;
    for (const auto& source : sources) {
        // A file with no lines is reported and skipped, and a refused table line drops the whole
        // file with its entries unparsed.
        auto lines = splitSource(source, errors);
        if (lines.empty()) {
            errors.push_back({source.path, 0, "holds no table line"});
            continue;
        }
        auto table = parseTableLine(source, lines.front(), errors);
        if (table) pending.push_back({&source, std::move(lines), std::move(*table)});
    }
    // Only plain tables can be continued. emplace keeps the first table of a given name, and
    // duplicates are reported in the last pass; the pointers stay valid because pending is not
    // resized from here on.
    std::map<std::string, const NameTableSource*> directoryByName;
    for (const auto& item : pending)
        if (!item.table.extension) directoryByName.emplace(item.table.name, &item.table);
    for (auto& item : pending) {
        NameTableSource& table = item.table;
        if (table.continuesName.empty()) continue;
        auto reject = [&](std::string message) { errors.push_back({table.file, table.line, std::move(message)}); };
        const auto continued = directoryByName.find(table.continuesName);
        if (continued == directoryByName.end()) {
            reject("continues=" + table.continuesName + ": no table (0-141) of that name is among the sources");
            table.continuesName.clear();
            continue;
        }
        table.continues = continued->second->number;
        // The continued table's keys are looked up here as they are: same length, same form.
        if (table.keyLength == 0) table.keyLength = continued->second->keyLength;
        if (table.keyLength != continued->second->keyLength && continued->second->keyLength != 0)
            reject("the keys of table " + std::to_string(table.continues) + " have " +
                   std::to_string(continued->second->keyLength) + " bytes");
        // The decimal form is only ever added from the continued table, never removed.
        table.decimalKeys = table.decimalKeys || continued->second->decimalKeys;
    }

    std::map<std::pair<bool, unsigned>, NameTableSource> byNumber;
    std::map<std::string, std::string> nameDefinedAt;
    for (auto& item : pending) {
        const SourceFile& source = *item.source;
        const auto& lines = item.lines;
        auto table = std::optional<NameTableSource>(std::move(item.table));
        // Duplicate keys are found by comparing the whole six-byte array, which relies on unused
        // bytes being zero.
        std::map<std::array<uint8_t, 6>, int> keyLine;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const auto& line = lines[i];
            auto reject = [&](std::string message) { errors.push_back({source.path, line.number, std::move(message)}); };
            // Only an unquoted table or extension-table word is taken as a second header; it is
            // reported and the rest of the file is still read as entries.
            if ((line.tokens[0].text == "table" || line.tokens[0].text == "extension-table") && !line.tokens[0].quoted) {
                reject("a file holds one table; start another file for this one");
                continue;
            }
            NameEntry entry;
            entry.line = line.number;
            unsigned length;
            const std::string& keyToken = line.tokens[0].text;
            const bool numbers = table->decimalKeys || (!table->extension && isNumberTable(table->number)) ||
                                 (table->continues != names::kContinuesNone && isNumberTable(table->continues));
            const bool digitsOnly = std::all_of(keyToken.begin(), keyToken.end(), [](char c) { return c >= '0' && c <= '9'; });
            // With key length 2, the key "0800" is refused: its message gives the number 800 and
            // the hex bytes 08 00. Digit strings of any other length are read as numbers.
            if (numbers && !table->decimalKeys && digitsOnly && keyToken.size() == 2 * table->keyLength) {
                // "5999" in a table of ports: the port 5999, or the bytes 59 99?
                std::string bytes;
                for (std::size_t i = 0; i < keyToken.size(); i += 2) bytes += (i ? " " : "") + keyToken.substr(i, 2);
                reject("key '" + keyToken + "' of a table of numbers reads as the number " +
                       std::to_string(std::stoull(keyToken)) + " and as the hex bytes " + bytes +
                       ": add keys=decimal to the table line and write numbers, or write 0x" + keyToken);
                continue;
            }
            if (table->decimalKeys || (numbers && (digitsOnly || keyToken.starts_with("0x") || keyToken.starts_with("0X")))) {
                const auto value = parseKeyNumber(keyToken);
                // The limit is 2^(8·keyLength)−1 for up to three bytes, e.g. 65535 for two. For
                // four or more it is capped at 0x7FFFFFFF, so the shift stays within long.
                const long limit = table->keyLength >= 4 ? 0x7FFFFFFFL : (1L << (8 * table->keyLength)) - 1;
                if (!value || *value < 0 || *value > limit) {
                    reject("key '" + keyToken + "' is not a number from 0 to " + std::to_string(limit) +
                           " (decimal without leading zeros, or 0x hexadecimal)");
                    continue;
                }
                // Bytes are stored most significant first, so 8080 (0x1F90) with key length 2
                // becomes 1F 90; 0x-written numbers take the same path.
                for (unsigned i = 0; i < table->keyLength; ++i)
                    entry.key[i] = static_cast<uint8_t>(static_cast<unsigned long>(*value) >> (8 * (table->keyLength - 1 - i)));
                length = table->keyLength;
            } else if (!parseKey(line.tokens[0].text, entry.key, length)) {
                reject("key '" + line.tokens[0].text + "' is not hex bytes (0800, 08:00:20:09:4e:d2 or 08-00-20-09-4e-d2)");
                continue;
            }
            // A table still without a key length takes it from its first accepted key, and every
            // later key must match it.
            if (table->keyLength == 0) table->keyLength = length;
            if (length != table->keyLength) {
                reject("key '" + line.tokens[0].text + "' has " + std::to_string(length) + " bytes; the keys of " +
                       tableLabel(*table) + " have " + std::to_string(table->keyLength));
                continue;
            }
            // An unquoted name is the rest of the line after the key token, so inner spaces are
            // kept. A quoted name is the second token and must be the last one.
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
        // A length still 0 here means no keylength= and no accepted key, so the table is dropped.
        if (table->keyLength == 0) {
            errors.push_back({source.path, table->line, "an empty table needs keylength=N"});
            continue;
        }
        const std::string where = source.path + ":" + std::to_string(table->line);
        const std::pair<bool, unsigned> place{table->extension, table->number};
        // The first table in source order wins, and later ones with the same (extension, number)
        // are reported and dropped. nameDefinedAt covers plain and extension tables together, so
        // no two tables of either kind may share a name.
        if (const auto previous = byNumber.find(place); previous != byNumber.end()) {
            errors.push_back({source.path, table->line, tableLabel(*table) + " is already defined at " +
                                                            previous->second.file + ":" + std::to_string(previous->second.line)});
            continue;
        }
        if (const auto [previous, fresh] = nameDefinedAt.emplace(table->name, where); !fresh) {
            errors.push_back({source.path, table->line, "table name '" + table->name + "' is already used at " + previous->second});
            continue;
        }
        byNumber.emplace(place, std::move(*table));
    }
    std::vector<NameTableSource> tables;
    // The map yields plain tables by number first, then extension tables, because false sorts
    // before true.
    for (auto& [number, table] : byNumber) tables.push_back(std::move(table));
    return tables;
}

}  // namespace netsift::data
