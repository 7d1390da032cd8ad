/*
 * Turns protocol source files into ProtocolDescriptions: layer declarations, numbered templates
 * filled by the field lines under them, and state/on/entry lines handed to the graph parser.
 * parseProtocolSources splits every file into lines. It reads the layer lines of all files in a
 * first pass, then walks each file again, tracking the current template and sending field lines
 * through ProtocolParse::readField. ProtocolParse holds the shared state: declared layers in both
 * directions, where each template was first defined, and record lists for fixed templates
 * (result.templates) and for graph templates numbered from kTemplateCount up. Problems are
 * appended to the Diagnostics list instead of stopping, so one run reports every bad line.
 */
#include "protocol_source.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "files/name_file.h"
#include "graph_source.h"
#include "vocabulary.h"

namespace netsift::data {

namespace {

// The record is value-initialised, so leaving the last byte of fieldName unwritten keeps a name of
// maximum length zero-terminated.
constexpr std::size_t kFieldNameLimit = sizeof(FieldRecord::fieldName) - 1;
constexpr unsigned kLayerLimit = 256;
// Checked when a field is added, so the 256th field of a template is rejected and the first 255
// are kept.
constexpr unsigned kRecordsPerTemplate = 255;

// Range is inclusive on both ends: numberIn("255", 0, 255) gives 255 and numberIn("256", 0, 255)
// gives nullopt, the same as text parseNumber cannot read.
std::optional<long> numberIn(std::string_view text, long low, long high) {
    const auto value = parseNumber(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

// Used only to frame source text in messages; quotes inside the text are not escaped.
std::string quote(std::string_view text) { return "'" + std::string(text) + "'"; }

struct Layer {
    std::string shortName;
    std::string title;
};

// Holds references to the caller's tables and errors, so it must not outlive the call that built
// it.
struct ProtocolParse {
    const TableNumbers& tables;
    Diagnostics& errors;
    std::map<unsigned, Layer> layers;
    std::map<std::string, unsigned, std::less<>> layerByShortName;
    // Besides catching duplicates, this map is the list of declared templates that
    // parseProtocolSources turns into DefinedTemplates at the end.
    std::map<unsigned, std::string> templateDefinedAt;
    std::vector<std::string> recordCountReported;
    ProtocolDescriptions result;
    // Templates past the fixed table, by number less kTemplateCount; they go to the graph.
    std::vector<std::vector<FieldRecord>> graphTemplates =
        std::vector<std::vector<FieldRecord>>(graph::kMaxGraphTemplates);

    // Number kTemplateCount maps to graphTemplates[0]; readTemplate caps numbers at
    // graph::kMaxTemplateNumber before they reach here.
    std::vector<FieldRecord>& templateRecords(unsigned number) {
        return number < kTemplateCount ? result.templates[number] : graphTemplates[number - kTemplateCount];
    }

    void reject(const SourceFile& file, const SourceLine& line, std::string message) {
        errors.push_back({file.path, line.number, std::move(message)});
    }

    // A rejected layer line leaves both maps untouched, and on duplicates the first declaration
    // wins; layers and layerByShortName are only written together so they stay in step.
    void readLayer(const SourceFile& file, const SourceLine& line) {
        const auto& t = line.tokens;
        if (t.size() != 4) return reject(file, line, "a layer line is: layer INDEX SHORT \"TITLE\"");
        const auto index = numberIn(t[1].text, 0, kLayerLimit - 1);
        if (!index) return reject(file, line, "layer index " + quote(t[1].text) + " is not a number from 0 to 255");
        const std::string& shortName = t[2].text;
        if (shortName.empty()) return reject(file, line, "layer " + std::to_string(*index) + " has an empty short name");
        // Field lines look a layer up by short name before trying it as a number, so a numeric
        // short name would collide with layer indexes.
        if (parseNumber(shortName))
            return reject(file, line, "layer short name " + quote(shortName) + " is a number; fields could not name it");
        if (layers.count(static_cast<unsigned>(*index)))
            return reject(file, line, "layer " + std::to_string(*index) + " is declared twice");
        if (layerByShortName.count(shortName))
            return reject(file, line, "layer short name " + quote(shortName) + " is already used by layer " +
                                          std::to_string(layerByShortName.find(shortName)->second));
        layers[static_cast<unsigned>(*index)] = {shortName, t[3].text};
        layerByShortName.emplace(shortName, static_cast<unsigned>(*index));
    }

    // Returns the template that the following field lines fill, or -1.
    int readTemplate(const SourceFile& file, const SourceLine& line) {
        const auto& t = line.tokens;
        if (t.size() < 2) {  // anything after the number is a label for the reader
            reject(file, line, "a template line is: template NUMBER [LABEL]");
            return -1;
        }
        const auto number = numberIn(t[1].text, 0, graph::kMaxTemplateNumber);
        if (!number) {
            reject(file, line, "template number " + quote(t[1].text) + " is not a number from 0 to " +
                                   std::to_string(graph::kMaxTemplateNumber));
            return -1;
        }
        // Kept as text such as "ip.proto:12" so a later duplicate can point back to the first
        // definition.
        const std::string where = file.path + ":" + std::to_string(line.number);
        // emplace never overwrites, so on a duplicate `previous` is the first definition's entry.
        const auto [previous, fresh] = templateDefinedAt.emplace(static_cast<unsigned>(*number), where);
        if (!fresh) {
            reject(file, line, "template " + std::to_string(*number) + " is already defined at " + previous->second);
            return -1;
        }
        return static_cast<int>(*number);
    }

    // Accepts either a whole byte written as 0x.. (taken as is, with no further checks) or level
    // digits followed by suffixes. For "12+data+summary" the loop strips +summary, then +data on
    // its second pass, leaving "12", which gives 0x01|0x02 plus kVisibilityNeedsData and
    // kRoleSummary.
    std::optional<uint8_t> visibilityOf(std::string_view text) {
        if (text.starts_with("0x") || text.starts_with("0X")) {
            const auto raw = numberIn(text, 0, 255);
            return raw ? std::optional<uint8_t>(static_cast<uint8_t>(*raw)) : std::nullopt;
        }
        uint8_t bits = 0;
        // Suffixes in any order: +data, and at most one summary role.
        constexpr std::pair<std::string_view, uint8_t> kSuffixes[] = {
            {"+data", kVisibilityNeedsData}, {"+summary", kRoleSummary}, {"+source", kRoleSource},
            {"+destination", kRoleDestination}};
        for (bool found = true; found;) {
            found = false;
            for (const auto& [suffix, bit] : kSuffixes) {
                if (!text.ends_with(suffix)) continue;
                const bool role = bit & kVisibilityRoleMask;
                // Any second role suffix is refused once a role bit is set, and +data given twice
                // is refused.
                if ((role && (bits & kVisibilityRoleMask)) || (!role && (bits & bit))) return std::nullopt;
                bits |= bit;
                text.remove_suffix(suffix.size());
                found = true;
            }
        }
        // "-" means no levels, only whatever the suffixes set; text that was all suffixes, such as
        // "+data", is left empty and refused.
        if (text == "-") return bits;
        if (text.empty()) return std::nullopt;
        for (char level : text) {
            // Only 1, 2 and 4 are levels, each at most once: "3" and "11" both fail.
            const uint8_t bit = level == '1' ? 0x01 : level == '2' ? 0x02 : level == '4' ? 0x04 : 0;
            if (!bit || (bits & bit)) return std::nullopt;
            bits |= bit;
        }
        return bits;
    }

    std::optional<FieldRecord> readField(const SourceFile& file, const SourceLine& line) {
        const auto& t = line.tokens;
        if (t.size() < 7) {
            reject(file, line, "a field line is: field NAME LAYER LEVELS OFFSET LENGTH DISPLAY [key=value ...]");
            return std::nullopt;
        }
        const std::string& name = t[1].text;
        const std::string field = "field " + quote(name) + ": ";
        // Every check below reports and carries on; comparing the error count at the end drops the
        // whole record if any of them failed.
        const std::size_t errorsBefore = errors.size();
        auto fail = [&](std::string message) { reject(file, line, field + message); };

        FieldRecord record{};
        // An absent mask= leaves all eight bits set.
        record.valueMask = 0xFF;
        if (name.size() > kFieldNameLimit) fail("the name is longer than 14 characters");
        else std::memcpy(record.fieldName, name.data(), name.size());

        std::map<std::string, std::string, std::less<>> options;
        // The value is everything after the first '=', and an unknown or repeated key is reported
        // without stopping the loop.
        for (std::size_t i = 7; i < t.size(); ++i) {
            const std::size_t equals = t[i].text.find('=');
            if (equals == std::string::npos) {
                fail(quote(t[i].text) + " is not a key=value option");
                continue;
            }
            std::string key = t[i].text.substr(0, equals);
            static const std::set<std::string, std::less<>> known{"kind", "names", "bits", "mask", "repeat", "table"};
            if (!known.count(key)) fail("unknown key " + quote(key));
            else if (!options.emplace(key, t[i].text.substr(equals + 1)).second) fail("key " + quote(key) + " is given twice");
        }
        auto option = [&](std::string_view key) -> const std::string* {
            const auto found = options.find(key);
            return found == options.end() ? nullptr : &found->second;
        };

        // The kind is read first because the title check, the display lookup and the bits= range
        // all depend on it.
        if (const auto* kind = option("kind")) {
            if (const auto named = valueOf(kRecordKinds, *kind)) record.recordKind = *named;
            else if (const auto number = numberIn(*kind, 0, 255)) record.recordKind = static_cast<uint8_t>(*number);
            else fail("unknown record kind " + quote(*kind));
        }

        // A short name wins over a number; a numeric layer is accepted only if a layer line
        // declared that index.
        if (const auto layerByName = layerByShortName.find(t[2].text); layerByName != layerByShortName.end()) {
            record.layerIndex = static_cast<uint8_t>(layerByName->second);
        } else if (const auto index = numberIn(t[2].text, 0, kLayerLimit - 1)) {
            record.layerIndex = static_cast<uint8_t>(*index);
            if (!layers.count(record.layerIndex)) fail("layer " + std::to_string(*index) + " has no short name");
        } else {
            fail("unknown layer " + quote(t[2].text));
        }
        // The count() guard keeps operator[] from inserting a layer.
        if (record.recordKind == kKindTitle && layers.count(record.layerIndex) && layers[record.layerIndex].title.empty())
            fail("a title record needs a layer with a title, and layer " + std::to_string(record.layerIndex) +
                 " has none");

        if (const auto levels = visibilityOf(t[3].text)) record.visibility = *levels;
        else fail("levels " + quote(t[3].text) + " are not digits of 1, 2, 4, '-', with +data and one of +summary, +source, "
                  "+destination, or 0xNN");

        if (const auto offset = numberIn(t[4].text, -32768, 32767)) record.frameOffset = static_cast<int16_t>(*offset);
        else fail("offset " + quote(t[4].text) + " is not a number from -32768 to 32767");

        if (const auto length = numberIn(t[5].text, 0, 255)) record.byteLength = static_cast<uint8_t>(*length);
        else fail("length " + quote(t[5].text) + " is not a number from 0 to 255");

        const std::string& display = t[6].text;
        const bool flags = record.recordKind == kKindFlags;
        // kind=flags turns the display column into a flag list name; either way a plain number up
        // to kHighestDisplayType is accepted.
        std::optional<uint8_t> displayType = flags ? valueOf(kFlagLists, display) : valueOf(kDisplayTypes, display);
        if (!displayType) {
            if (const auto number = parseNumber(display)) {
                if (*number < 0 || *number > kHighestDisplayType)
                    fail("display type " + display + " is above " + std::to_string(kHighestDisplayType));
                else
                    displayType = static_cast<uint8_t>(*number);
            } else if (flags) {
                fail("unknown flag list " + quote(display) + " (kind=flags takes ip-flags, tcp-flags, spx-flags, flags4, flags5, flags6 or a number)");
            } else {
                fail("unknown display type " + quote(display));
            }
        }
        if (displayType) record.displayType = *displayType;

        // Only the type bits are compared, so extra display flags do not hide a dns-name record.
        if ((record.displayType & kDisplayTypeBits) == kDisplayDnsName && (option("names") || option("table") || option("bits")))
            fail("a dns-name record keeps its distance to its message where names=, table= and bits= would go");
        // Resolution order: a name table source by name, "extension:N", a naming selector,
        // "fixed:N", a plain number, then fixed table names that have no source. Every form sets
        // kDisplayNamed.
        if (const auto* names = option("names")) {
            if (option("table")) fail("names= and table= both set the name table number");
            record.displayType |= kDisplayNamed;
            if (const auto table = tables.find(*names); table != tables.end()) {
                record.nameTableNo = static_cast<uint8_t>(table->second);
                if (table->second >= kFirstExtensionTable) record.visibility |= kVisibilityExtensionNames;
            } else if (names->starts_with("extension:")) {
                // For "extension:3" the sources must hold table kFirstExtensionTable + 3, and the
                // record stores 3 together with kVisibilityExtensionNames.
                const auto number = numberIn(std::string_view(*names).substr(10), 0, names::kExtensionTables - 1);
                const bool shipped = number && tables.end() != std::find_if(tables.begin(), tables.end(), [&](const auto& entry) {
                    return entry.second == kFirstExtensionTable + static_cast<unsigned>(*number);
                });
                if (!shipped) fail("extension table " + quote(names->substr(10)) + " is not among the name table sources");
                record.nameTableNo = static_cast<uint8_t>(number.value_or(0));
                record.visibility |= kVisibilityExtensionNames;
            } else if (const auto selector = valueOf(kNamingSelectors, *names)) {
                record.nameTableNo = *selector;
            } else if (names->starts_with("fixed:")) {
                const auto text = numberIn(std::string_view(*names).substr(6), kFirstFixedText, kLastFixedText);
                if (text) record.nameTableNo = static_cast<uint8_t>(*text);
                else fail("fixed texts are numbered 142 to 249, not " + quote(names->substr(6)));
            } else if (const auto number = numberIn(*names, 0, 255)) {
                record.nameTableNo = static_cast<uint8_t>(*number);
                const bool shipped = std::any_of(tables.begin(), tables.end(), [&](const auto& entry) {
                    return entry.second == static_cast<unsigned>(*number);
                });
                // Only numbers below kNameTableSlots must match a source; higher numbers are
                // stored unchecked.
                if (*number < static_cast<long>(kNameTableSlots) && !shipped)
                    fail("name table " + std::to_string(*number) + " is not among the name table sources");
            } else if (fixedTableNamed(*names)) {
                fail("name table " + quote(*names) + " is not among the name table sources");
            } else {
                fail("unknown name table " + quote(*names));
            }
        }
        // Sets the table number directly without kDisplayNamed; combining it with names= has
        // already failed above.
        if (const auto* table = option("table")) {
            if (const auto number = numberIn(*table, 0, 255)) record.nameTableNo = static_cast<uint8_t>(*number);
            else fail("table=" + *table + " is not a number from 0 to 255");
        }
        // Packs START into the high nibble and COUNT into the low one: "3:2" gives 0x32. A text
        // without a colon fails.
        if (const auto* bits = option("bits")) {
            const std::size_t colon = bits->find(':');
            // A bit field spans up to four bytes; bit diagrams show one.
            const long lastStart = record.recordKind == kKindBitField ? 15 : 7;
            const auto start = colon == std::string::npos ? std::nullopt : numberIn(bits->substr(0, colon), 0, lastStart);
            const auto count = colon == std::string::npos ? std::nullopt : numberIn(bits->substr(colon + 1), 0, 15);
            if (start && count) record.bitRange = static_cast<uint8_t>(*start << 4 | *count);
            else fail("bits=" + *bits + " is not START:COUNT (START 0-" + std::to_string(lastStart) + ", COUNT 0-15)");
        }
        if (const auto* mask = option("mask")) {
            if (const auto number = numberIn(*mask, 0, 255)) record.valueMask = static_cast<uint8_t>(*number);
            else fail("mask=" + *mask + " is not a number from 0 to 255");
        }
        if (const auto* repeat = option("repeat")) {
            if (const auto number = numberIn(*repeat, 0, 255)) record.repeatCount = static_cast<uint8_t>(*number);
            else fail("repeat=" + *repeat + " is not a number from 0 to 255");
        }
        if (errors.size() != errorsBefore) return std::nullopt;
        return record;
    }
};

}  // namespace

// The result keeps the file order of templates and fields. graphLines point into `sources` and
// `lines`, which both stay alive and unchanged until parseGraphLines returns.
ProtocolDescriptions parseProtocolSources(const std::vector<SourceFile>& sources, const TableNumbers& tables,
                                          Diagnostics& errors) {
    ProtocolParse parse{tables, errors, {}, {}, {}, {}, {}};
    std::vector<std::vector<SourceLine>> lines;
    // lines[f] belongs to sources[f]; both loops below depend on that pairing.
    for (const auto& source : sources) lines.push_back(splitSource(source, errors));

    // Layers first, so a field may name a layer declared in any file.
    for (std::size_t f = 0; f < sources.size(); ++f)
        for (const auto& line : lines[f])
            if (line.tokens[0].text == "layer") parse.readLayer(sources[f], line);

    std::vector<GraphLine> graphLines;
    for (std::size_t f = 0; f < sources.size(); ++f) {
        // Reset for each file, so field lines never continue a template started in an earlier
        // file.
        int current = -1;
        // After a rejected template line its fields are skipped quietly instead of each reporting
        // a missing template.
        bool templateRejected = false;
        for (const auto& line : lines[f]) {
            const std::string& directive = line.tokens[0].text;
            // Already handled in the first pass.
            if (directive == "layer") continue;
            if (directive == "template") {
                current = parse.readTemplate(sources[f], line);
                templateRejected = current < 0;
            } else if (directive == "field") {
                if (current < 0) {
                    if (!templateRejected) parse.reject(sources[f], line, "a field line needs a template line above it");
                    continue;
                }
                auto& records = parse.templateRecords(static_cast<unsigned>(current));
                if (const auto record = parse.readField(sources[f], line)) {
                    // The fixed templates keep their bytes for loaders that know no
                    // extension tables; only the graph's own may name one.
                    if ((record->visibility & kVisibilityExtensionNames) && current < static_cast<int>(kTemplateCount))
                        parse.reject(sources[f], line, "template " + std::to_string(current) +
                                                           " is a fixed one: only templates 433 and up may name an extension table");
                    else if (records.size() == kRecordsPerTemplate)
                        parse.reject(sources[f], line, "template " + std::to_string(current) + " has more than 255 fields");
                    else
                        records.push_back(*record);
                }
            } else if (directive == "state" || directive == "on" || directive == "entry") {
                graphLines.push_back({&sources[f], &line});
            } else {
                parse.reject(sources[f], line,
                             "unknown directive " + quote(directive) + " (layer, template, field, entry, state or on)");
            }
        }
    }
    DefinedTemplates defined{};
    // A template counts as defined only if it was declared and kept at least one field; one whose
    // fields were all rejected is false.
    for (const auto& [number, where] : parse.templateDefinedAt) defined[number] = !parse.templateRecords(number).empty();
    parse.result.graph = parseGraphLines(graphLines, defined, errors);
    // The section holds the graph's templates up to the highest one with fields.
    auto& extra = parse.graphTemplates;
    while (!extra.empty() && extra.back().empty()) extra.pop_back();
    // With no graph template fields, `present` keeps whatever parseGraphLines set.
    if (!extra.empty()) {
        parse.result.graph.present = true;
        parse.result.graph.templates = std::move(extra);
    }

    if (!parse.layers.empty()) {
        // Sized to the highest declared index plus one: layers 0 and 3 give four entries, with 1
        // and 2 left as empty strings.
        const unsigned count = parse.layers.rbegin()->first + 1;
        parse.result.shortNames.assign(count, "");
        parse.result.titles.assign(count, "");
        for (const auto& [index, layer] : parse.layers) {
            parse.result.shortNames[index] = layer.shortName;
            parse.result.titles[index] = layer.title;
        }
    }
    return std::move(parse.result);
}

}  // namespace netsift::data
