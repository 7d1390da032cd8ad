// The words of the data sources: display types, record kinds, flag lists, naming
// selectors and the name tables whose numbers the library fixes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace netsift::data {

struct Word {
    std::string_view name;
    uint8_t value;
};

inline constexpr Word kDisplayTypes[] = {
    {"number", 0},        {"number-le", 1},   {"dotted", 2},       {"hex", 3},          {"hex-reversed", 4},
    {"bits", 5},          {"chars", 6},       {"text", 7},         {"hex-chars", 8},    {"separator", 9},
    {"oid", 10},          {"oid-suffix", 11}, {"date6", 15},       {"date-time", 16},   {"time-date", 17},
    {"packed-date", 18},  {"packed-time", 19}, {"split-word", 20}, {"split-low", 21},   {"hops-cost", 22},
    {"split-low2", 23},   {"hex-chars2", 24}, {"netbios", 25},     {"escaped", 26},     {"seconds31", 27},
    {"seconds2000", 28},  {"number2", 29},    {"seconds-le", 30},  {"ipv6", 31},        {"dns-name", 32},
    {"ntp-time", 33},     {"ntp-short", 34},  {"decimal-text", 35}, {"number64", 36},
};
inline constexpr uint8_t kHighestDisplayType = 36;

// With kind=flags the display type picks the list of flag names.
inline constexpr Word kFlagLists[] = {
    {"ip-flags", 1}, {"tcp-flags", 2}, {"spx-flags", 3}, {"flags4", 4}, {"flags5", 5}, {"flags6", 6},
};

inline constexpr Word kRecordKinds[] = {
    {"field", 0},           {"high-nibble", 2},        {"header-length", 3}, {"fragment-offset", 4},
    {"data-offset", 5},     {"status-zero-ok", 10},    {"status-nonzero-ok", 11}, {"flags", 12},
    {"bits5-2", 13},        {"ten-bit", 14},           {"fragment-bytes", 15}, {"bit-field", 16},
    {"payload", 254},       {"title", 255},
};
inline constexpr uint8_t kKindFlags = 12;
inline constexpr uint8_t kKindBitField = 16;
inline constexpr uint8_t kKindTitle = 255;

// names= values that are renderings rather than tables.
inline constexpr Word kNamingSelectors[] = {
    {"ok-if-zero", 250}, {"ok-if-nonzero", 251}, {"yes-if-set", 252},
    {"yes-if-clear", 253}, {"hex", 254},         {"decimal", 255},
};
inline constexpr unsigned kFirstFixedText = 142;  // names=fixed:N, a text of table 55
inline constexpr unsigned kLastFixedText = 249;

struct FixedTable {
    uint8_t number;
    std::string_view name;
    uint8_t keyLength;
};
inline constexpr FixedTable kFixedTables[] = {
    {0, "stations", 6},     {1, "vendors", 3},        {2, "ethertypes", 2},     {3, "ip-protocols", 1},
    {4, "tcp-ports", 2},    {5, "udp-ports", 2},      {6, "icmp-types", 1},     {7, "arp-operations", 2},
    {8, "hardware-types", 2}, {9, "llc-saps", 1},     {10, "snap-ouis", 3},     {11, "ip-options", 1},
    {12, "tcp-options", 1}, {13, "ip-precedence", 1}, {45, "icmp-codes", 2},    {55, "fixed-texts", 1},
};

// Tables whose keys are numbers people write in decimal (ports, protocol numbers,
// types): a key there that reads both as decimal and as hex bytes is refused.
inline constexpr uint8_t kNumberTables[] = {3, 4, 5, 6, 7, 8, 11, 12};

inline bool isNumberTable(unsigned number) {
    for (uint8_t table : kNumberTables)
        if (table == number) return true;
    return false;
}

inline std::optional<uint8_t> valueOf(std::span<const Word> words, std::string_view name) {
    for (const auto& word : words)
        if (word.name == name) return word.value;
    return std::nullopt;
}

inline std::optional<std::string_view> nameOf(std::span<const Word> words, unsigned value) {
    for (const auto& word : words)
        if (word.value == value) return word.name;
    return std::nullopt;
}

inline const FixedTable* fixedTableNumbered(unsigned number) {
    for (const auto& table : kFixedTables)
        if (table.number == number) return &table;
    return nullptr;
}

inline const FixedTable* fixedTableNamed(std::string_view name) {
    for (const auto& table : kFixedTables)
        if (table.name == name) return &table;
    return nullptr;
}

}  // namespace netsift::data
