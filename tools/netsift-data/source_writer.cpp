/*
 * Turns the in-memory model back into source text. For protocols, it writes one layer line per
 * named layer, then a commented column table of field lines for each non-empty fixed template and
 * each graph template, then the graph section's own text. For a name table, it writes a header
 * line and one key/name line per entry. Each field's byte values are put back into the words of
 * the vocabulary, and a value with no word falls back to a number. Tokens pass through
 * quotedIfNeeded and columns are padded with at least one blank, so splitSource reads the output
 * back.
 */
#include "source_writer.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "graph_source.h"
#include "source_text.h"
#include "vocabulary.h"

namespace netsift::data {

namespace {

// Only the low byte is printed, as two uppercase digits; for example, 10 gives "0x0A".
std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

// A column of at least width characters that always ends in a blank before the next one.
std::string padded(std::string text, std::size_t width) {
    // For example, "ip" at width 6 gets four spaces, while a 7-character text at width 6 gets one
    // space, so columns never run together.
    text.append(text.size() < width ? width - text.size() : 1, ' ');
    return text;
}

// The extension-names bit is cleared because fieldLine writes that naming as names=extension:N.
std::string levelsText(uint8_t visibility) {
    // Naming by an extension table is written as names=extension:N.
    visibility &= static_cast<uint8_t>(~kVisibilityExtensionNames);
    // If any bit has no word, the whole byte goes out in hex instead of as words.
    if (visibility & ~(kVisibilityLevels | kVisibilityNeedsData | kVisibilityRoleMask)) return hexByte(visibility);
    std::string text;
    // Level bits 1, 2 and 4 become digits; for example, visibility 5 gives "14", and no level bit
    // gives "-", followed by any +data or role suffix.
    for (uint8_t bit : {1, 2, 4})
        if (visibility & bit) text += static_cast<char>('0' + bit);
    if (text.empty()) text = "-";
    if (visibility & kVisibilityNeedsData) text += "+data";
    switch (visibility & kVisibilityRoleMask) {
        case kRoleSummary: text += "+summary"; break;
        case kRoleSource: text += "+source"; break;
        case kRoleDestination: text += "+destination"; break;
        default: break;
    }
    return text;
}

std::string namesText(uint8_t nameTableNo) {
    // Values below kFirstFixedText are table numbers, written by the fixed table's name where one
    // exists and by number otherwise.
    if (nameTableNo < kFirstFixedText) {
        if (const FixedTable* fixed = fixedTableNumbered(nameTableNo)) return std::string(fixed->name);
        return std::to_string(nameTableNo);
    }
    if (nameTableNo <= kLastFixedText) return "fixed:" + std::to_string(nameTableNo);
    // Only 250 to 255 reach this line, since nameTableNo is a byte, and kNamingSelectors holds a
    // word for each of them, so the dereference always has a value.
    return std::string(*nameOf(kNamingSelectors, nameTableNo));
}

struct LayerNames {
    std::map<std::string, int> uses;
    const ProtocolDescriptions& descriptions;

    explicit LayerNames(const ProtocolDescriptions& d) : descriptions(d) {
        // Each short name's uses are counted, so that a name shared by several layers is never
        // written in place of an index.
        for (const auto& name : d.shortNames) ++uses[name];
    }
    // The short name where it names the layer unambiguously, else the index.
    std::string of(unsigned index) const {
        if (index < descriptions.shortNames.size()) {
            const std::string& name = descriptions.shortNames[index];
            // The name stands in for the index only if it is unique, does not parse as a number
            // (which would read back as an index) and needs no quotes.
            if (!name.empty() && uses.at(name) == 1 && !parseNumber(name) && quotedIfNeeded(name) == name) return name;
        }
        return std::to_string(index);
    }
};

std::string fieldLine(const FieldRecord& record, const LayerNames& layers) {
    // strnlen stops at the array's end for a name that fills every byte with no NUL.
    const std::string name(record.fieldName, strnlen(record.fieldName, sizeof record.fieldName));
    const uint8_t type = record.displayType & kDisplayTypeBits;
    // With kind=flags, the display bits pick a flag list instead of a display type; a value with
    // no word is written as its number.
    const auto display = record.recordKind == kKindFlags ? nameOf(kFlagLists, type) : nameOf(kDisplayTypes, type);
    std::string line = "field " + padded(quotedIfNeeded(name), 17) + padded(layers.of(record.layerIndex), 6) +
                       padded(levelsText(record.visibility), 9) + padded(std::to_string(record.frameOffset), 6) +
                       padded(std::to_string(record.byteLength), 4) +
                       (display ? std::string(*display) : std::to_string(type));
    // Kind 0 is the default "field" and is left out.
    if (record.recordKind != 0) {
        const auto kind = nameOf(kRecordKinds, record.recordKind);
        line += " kind=" + (kind ? std::string(*kind) : std::to_string(record.recordKind));
    }
    // names= is written only when the display type is named, with the extension bit choosing
    // names=extension:N; an unnamed field with a nonzero table number keeps it as table=N so that
    // the byte is not lost.
    if ((record.displayType & kDisplayNamed) && (record.visibility & kVisibilityExtensionNames))
        line += " names=extension:" + std::to_string(record.nameTableNo);
    else if (record.displayType & kDisplayNamed) line += " names=" + namesText(record.nameTableNo);
    else if (record.nameTableNo != 0) line += " table=" + std::to_string(record.nameTableNo);
    // bitRange holds two nibbles; for example, 0x35 gives bits=3:5.
    if (record.bitRange != 0)
        line += " bits=" + std::to_string(record.bitRange >> 4) + ":" + std::to_string(record.bitRange & 15);
    // 0xFF is the default mask and is left out.
    if (record.valueMask != 0xFF) line += " mask=" + hexByte(record.valueMask);
    if (record.repeatCount != 0) line += " repeat=" + std::to_string(record.repeatCount);
    return line;
}

}  // namespace

std::string protocolSourceText(const ProtocolDescriptions& descriptions) {
    std::string text = "# Protocol descriptions. Empty templates are not listed.\n\n";
    // Layers run to the longer of the two lists, with a missing entry read as empty; a layer with
    // neither a short name nor a title is skipped.
    const std::size_t layerCount = std::max(descriptions.shortNames.size(), descriptions.titles.size());
    for (std::size_t i = 0; i < layerCount; ++i) {
        const std::string shortName = i < descriptions.shortNames.size() ? descriptions.shortNames[i] : "";
        const std::string title = i < descriptions.titles.size() ? descriptions.titles[i] : "";
        if (shortName.empty() && title.empty()) continue;
        // A quoted text cannot hold a quote: a title with one was given, and goes, unquoted.
        const std::string shownTitle = title.find('"') == std::string::npos ? "\"" + title + "\"" : title;
        text += "layer " + padded(std::to_string(i), 4) + padded(quotedIfNeeded(shortName), 6) + " " + shownTitle + "\n";
    }
    const LayerNames layers(descriptions);
    auto writeTemplate = [&](unsigned number, const std::vector<FieldRecord>& records) {
        if (records.empty()) return;
        text += "\ntemplate " + std::to_string(number) + "\n";
        text += "#     NAME             LAYER LEVELS   OFFSET LEN DISPLAY\n";
        for (const auto& record : records) text += fieldLine(record, layers) + "\n";
    };
    // Fixed templates are numbered 0 to kTemplateCount-1, and graph template i follows as
    // kTemplateCount + i.
    for (unsigned t = 0; t < kTemplateCount; ++t) writeTemplate(t, descriptions.templates[t]);
    // The graph's own templates, written like the others: their numbers put them there.
    const auto& graphTemplates = descriptions.graph.templates;
    for (std::size_t i = 0; i < graphTemplates.size(); ++i)
        writeTemplate(static_cast<unsigned>(kTemplateCount + i), graphTemplates[i]);
    return text + graphSourceText(descriptions.graph);
}

std::string nameTableSourceText(const NameTableSource& table) {
    // An extension table is judged by the number of the table it continues, so it gets the same
    // key form.
    const unsigned numberedLike = table.extension ? table.continues : table.number;
    // Decimal keys are used only for number tables with keys of at most 4 bytes, so the big-endian
    // value below fits in 32 bits.
    const bool decimal = isNumberTable(numberedLike) && table.keyLength <= 4;
    std::string text = (table.extension ? "extension-table " : "table ") + std::to_string(table.number) + " " +
                       table.name + " keylength=" + std::to_string(table.keyLength) + (decimal ? " keys=decimal" : "") +
                       (table.continuesName.empty() ? "" : " continues=" + table.continuesName) + "\n";
    for (const auto& entry : table.entries) {
        std::string key;
        unsigned long number = 0;
        // The key bytes are combined big-endian; for example, {0x00, 0x50} gives 80.
        for (unsigned i = 0; i < table.keyLength; ++i) number = number << 8 | entry.key[i];
        if (decimal) key = std::to_string(number);
        for (unsigned i = 0; i < table.keyLength && !decimal; ++i) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", entry.key[i]);
            // Six-byte keys get colons between bytes (for example, 00:1A:2B:3C:4D:5E), and other
            // lengths are a plain run of hex digits.
            if (i > 0 && table.keyLength == 6) key += ':';
            key += digits;
        }
        // A name is quoted when it is empty, starts with a blank or a quote, ends with a blank, or
        // holds '#'.
        const bool plain = !entry.name.empty() && entry.name.front() != ' ' && entry.name.front() != '\t' &&
                           entry.name.front() != '"' && entry.name.back() != ' ' && entry.name.back() != '\t' &&
                           entry.name.find('#') == std::string::npos;
        // The key column is two characters per key byte plus two; for example, a 3-byte key gets
        // width 8.
        text += padded(key, 2 * table.keyLength + 2) + (plain ? entry.name : "\"" + entry.name + "\"") + "\n";
    }
    return text;
}

}  // namespace netsift::data
