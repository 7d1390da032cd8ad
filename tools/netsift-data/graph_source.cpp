/*
 * Reads the parse-graph lines of the sources into a GraphSection, writes that section after the
 * templates of PROTOCOL.PTC, reads it back and prints it again as source lines. parseGraphLines
 * drives GraphParse in two passes: first the state lines, which number the states in source order
 * and note for every line the state above it, then the on and entry lines. Target state names are
 * queued in both passes and resolved only in resolveAll, so a line may name a state defined later
 * or in another file. encodeGraphSection and decodeGraphSection share one layout of fixed-size
 * state, edge, entry and template-slot records, and graphSourceText prints a section in the syntax
 * the parser reads.
 */
#include "graph_source.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "record_bytes.h"

namespace netsift::data {

namespace {

using namespace graph;

struct PointName {
    std::string_view name;
    uint8_t point;
    bool keyed;  // false: a list that takes a key of 0 unless one is given
};
// The unkeyed points may leave out VALUE, so "entry tcp-options STATE" takes key 0.
constexpr PointName kPoints[] = {
    {"ethertype", kEntryEthertype, true},      {"llc-sap", kEntryLlcSap, true},
    {"ip-protocol", kEntryIpProtocol, true},   {"icmp-type", kEntryIcmpType, true},
    {"tcp-port", kEntryTcpPort, true},         {"udp-port", kEntryUdpPort, true},
    {"ipv4-options", kEntryIpv4Options, false}, {"tcp-options", kEntryTcpOptions, false},
    {"ipv4-stamps", kEntryIpv4Stamps, true},    {"ipv4-first-option", kEntryIpv4FirstOption, true},
    {"tcp-first-option", kEntryTcpFirstOption, true},
    {"link-type", kEntryLinkType, true},
};

// A linear search that returns null for an unknown name; readEntry then lists every name in its
// message.
const PointName* pointNamed(std::string_view name) {
    for (const auto& p : kPoints)
        if (p.name == name) return &p;
    return nullptr;
}

// The decoder uses this to refuse unknown point codes, and graphSourceText depends on that check
// when it dereferences the result.
const PointName* pointNumbered(uint8_t point) {
    for (const auto& p : kPoints)
        if (p.point == point) return &p;
    return nullptr;
}

// The handoff code is the index into this array. readState searches from the second name, so an
// empty handoff= value cannot select code 0.
constexpr std::string_view kHandoffNames[] = {"", "ethertype", "ip-protocol"};

// "stop" is refused because a reference reads it as no state (kNoState), not as a state name.
bool isStateName(std::string_view name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front())) || name == "stop") return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
}

std::string quote(std::string_view text) { return "'" + std::string(text) + "'"; }

// The measuring expressions, KIND:AT[+ADD|-ADD].
struct ExprKindName {
    std::string_view name;
    uint8_t kind;
};
// A named kind is stored in GraphExpr's width field in place of a byte width, which is how
// exprText tells the forms apart.
constexpr ExprKindName kExprKinds[] = {
    {"name", kExprName}, {"ber-header", kExprBerHeader}, {"ber-size", kExprBerSize},
    {"line", kExprLine}, {"line-text", kExprLineText}, {"as2-path", kExprAs2Path},
};

// Takes the add part together with its sign; a leading '+' is removed before parseNumber and a '-'
// is left for it. Empty text means an add of 0, and the value must fit int16_t.
std::optional<int16_t> addOf(std::string_view text) {
    if (text.empty()) return int16_t{0};
    const auto add = parseNumber(text.front() == '+' ? text.substr(1) : text);
    if (!add || *add < -32768 || *add > 32767) return std::nullopt;
    return static_cast<int16_t>(*add);
}

// AT:WIDTH[&MASK][*SCALE][+ADD|-ADD], KIND:AT[+ADD|-ADD], a number, or rest.
std::optional<GraphExpr> parseExpr(std::string_view text) {
    // Parts are taken off from the right: the add, then the scale, then the mask, and what is left
    // is the width, so the mask must come before the scale. "-2:1&0xFF*4+3" gives at -2, add 3,
    // scale 4, mask 0xFF and width 1.
    GraphExpr e;
    if (text == "rest") {
        e.width = kExprRest;
        return e;
    }
    const std::size_t colon = text.find(':');
    // Without a colon the text is a constant kept in add, so "12" gives width kExprConstant and
    // add 12.
    if (colon == std::string_view::npos) {
        const auto value = parseNumber(text);
        if (!value || *value < -32768 || *value > 32767) return std::nullopt;
        e.width = kExprConstant;
        e.add = static_cast<int16_t>(*value);
        return e;
    }
    const std::string_view head = text.substr(0, colon);
    text.remove_prefix(colon + 1);
    // The sign of an offset belongs to it: the add starts at a sign after the first character.
    const std::size_t sign = text.find_first_of("+-", 1);
    const auto add = addOf(sign == std::string_view::npos ? std::string_view{} : text.substr(sign));
    text = text.substr(0, sign);
    if (!add) return std::nullopt;
    e.add = *add;
    // For a named kind only AT and ADD are read, so scale and mask keep their defaults of 1 and 0.
    for (const auto& [name, kind] : kExprKinds) {
        if (head != name) continue;
        const auto at = parseNumber(text);
        if (!at || *at < -128 || *at > 127) return std::nullopt;
        e.width = kind;
        e.at = static_cast<int8_t>(*at);
        return e;
    }
    const auto at = parseNumber(head);
    if (!at || *at < -128 || *at > 127) return std::nullopt;
    e.at = static_cast<int8_t>(*at);
    const std::size_t star = text.find('*');
    if (star != std::string_view::npos) {
        const auto scale = parseNumber(text.substr(star + 1));
        if (!scale || *scale < 0 || *scale > 65535) return std::nullopt;
        e.scale = static_cast<uint16_t>(*scale);
        text = text.substr(0, star);
    }
    const std::size_t amp = text.find('&');
    if (amp != std::string_view::npos) {
        const auto mask = parseNumber(text.substr(amp + 1));
        // Zero is refused because a zero mask field means no mask.
        if (!mask || *mask < 1 || *mask > 0xFFFF) return std::nullopt;
        e.mask = static_cast<uint16_t>(*mask);
        text = text.substr(0, amp);
    }
    const auto width = parseNumber(text);
    // The width is a byte count from 1 to 4.
    if (!width || *width < 1 || *width > 4) return std::nullopt;
    e.width = static_cast<uint8_t>(*width);
    return e;
}

// Prints the form parseExpr reads, so "-2:1&0xFF*4+3" comes back unchanged; a negative add takes
// its minus sign from to_string.
std::string exprText(const GraphExpr& e) {
    if (e.width == kExprRest) return "rest";
    if (e.width == kExprConstant) return std::to_string(e.add);
    std::string text;
    for (const auto& [name, kind] : kExprKinds)
        if (e.width == kind) text = std::string(name) + ":" + std::to_string(e.at);
    if (text.empty()) {
        text = std::to_string(e.at) + ":" + std::to_string(e.width);
        if (e.mask != 0) {
            char mask[16];
            std::snprintf(mask, sizeof mask, "&0x%X", static_cast<unsigned>(e.mask));
            text += mask;
        }
    }
    if (e.scale != 1) text += "*" + std::to_string(e.scale);
    if (e.add > 0) text += "+" + std::to_string(e.add);
    if (e.add < 0) text += std::to_string(e.add);
    return text;
}

struct GraphParse {
    // Indexed by template number, and true where a source defines that template; template= accepts
    // only such numbers.
    const DefinedTemplates& defined;
    Diagnostics& errors;
    GraphSection result;
    // Maps a state name to its number, which is its index in result.states.
    std::map<std::string, uint16_t, std::less<>> stateByName;
    // FILE:LINE of each name's first state line, quoted when the name is defined again.
    std::map<std::string, std::string> stateDefinedAt;
    // State names are resolved once every state is known: next=, list=, bad= (which 0-2),
    // entry and on lines.
    std::vector<std::tuple<const GraphLine*, uint16_t, std::string, int>> refs;
    // The index into result.entries stays valid because entries are reordered only after
    // resolution.
    std::vector<std::tuple<const GraphLine*, std::size_t, std::string>> entryRefs;
    // Edges join their state only in resolveAll, so a repeated value is caught against edges that
    // have already resolved.
    std::vector<std::tuple<const GraphLine*, uint16_t, uint32_t, std::string>> edgeRefs;
    // A wildcard is stored with key ~0, above any key keyValue lets through (at most 65535), so it
    // never collides with a keyed entry.
    std::set<std::tuple<uint8_t, uint64_t>> entryKeys;
    // A wildcard entry's state must read a selector and have `on` lines: they are its guard.
    std::vector<std::pair<const GraphLine*, std::string>> wildcardChecks;

    // Set by overLimit, so each limit is reported only once.
    bool onLimitReported = false;
    bool entryLimitReported = false;

    // Parsing goes on after a reject, so a single run reports every fault in the sources.
    void reject(const GraphLine& at, std::string message) {
        errors.push_back({at.file->path, at.line->number, std::move(message)});
    }

    // The store holds so many lines of a kind: the first line past them is named, in
    // whichever file it lies, and the lines after it only add to the same fault.
    void overLimit(const GraphLine& at, const char* kind, unsigned limit, bool& reported) {
        if (reported) return;
        reported = true;
        reject(at, "the graph has more than " + std::to_string(limit) + " " + std::string(kind) + " lines: this one is past them");
    }

    // Refuses a leading zero such as "010" with its own message; on any failure the error is
    // already recorded when nullopt comes back.
    std::optional<uint32_t> keyValue(const GraphLine& at, std::string_view text, uint64_t limit) {
        const auto value = parseKeyNumber(text);
        if (!value) {
            if (text.size() > 1 && text[0] == '0' && std::isdigit(static_cast<unsigned char>(text[1])))
                reject(at, "value " + quote(text) + " has a leading zero, so it reads as decimal to some and as hex to others: "
                           "write it in decimal without the zero, or with 0x");
            else
                reject(at, "value " + quote(text) + " is not a decimal or 0x hexadecimal number");
            return std::nullopt;
        }
        if (*value < 0 || static_cast<uint64_t>(*value) > limit) {
            reject(at, "value " + quote(text) + " is outside 0 to " + std::to_string(limit));
            return std::nullopt;
        }
        return static_cast<uint32_t>(*value);
    }

    void readState(const GraphLine& at) {
        const auto& t = at.line->tokens;
        // Token 0 is "state"; only the name is checked here.
        if (t.size() < 2 || !isStateName(t[1].text))
            return reject(at, "a state line is: state NAME [key=value ...] (NAME: a letter, then letters, digits, '-', '_'; not 'stop')");
        const std::string where = at.file->path + ":" + std::to_string(at.line->number);
        // A name defined twice is refused at its second line with the first line's place, and no
        // state is created for it.
        if (const auto [previous, fresh] = stateDefinedAt.emplace(t[1].text, where); !fresh)
            return reject(at, "state " + quote(t[1].text) + " is already defined at " + previous->second);
        // Tested before adding, so no more than kMaxStates states are ever numbered.
        if (result.states.size() == kMaxStates) return reject(at, "the graph has more than " + std::to_string(kMaxStates) + " states");
        const auto number = static_cast<uint16_t>(result.states.size());
        stateByName.emplace(t[1].text, number);
        GraphState state;
        state.name = t[1].text;
        // seen refuses a key given twice on one line: with "select=1:1 select=2:1" the first is
        // used and the second reported.
        std::set<std::string> seen;
        for (std::size_t i = 2; i < t.size(); ++i) {
            const std::string& option = t[i].text;
            const std::size_t equals = option.find('=');
            const std::string key = option.substr(0, equals);
            const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
            if (!seen.insert(key).second) {
                reject(at, "state " + quote(state.name) + ": key " + quote(key) + " is given twice");
                continue;
            }
            auto fail = [&](const std::string& message) { reject(at, "state " + quote(state.name) + ": " + message); };
            // Bare words set flags; any other key without '=' is refused below.
            if (key == "save" && equals == std::string::npos) {
                state.flags |= kFlagSave;
            } else if (key == "mark" && equals == std::string::npos) {
                state.flags |= kFlagMark;
            } else if (key == "keep-template" && equals == std::string::npos) {
                state.flags |= kFlagKeepTemplate;
            } else if (key == "keep-field" && equals == std::string::npos) {
                state.flags |= kFlagKeepField;
            } else if (key == "recall" && equals == std::string::npos) {
                state.flags |= kFlagRecall;
            } else if (equals == std::string::npos) {
                fail(quote(option) + " is not a key=value option");
            } else if (key == "template") {
                // The number must be in range and defined by a source, looked up in defined.
                const auto n = parseNumber(value);
                if (!n || *n < 0 || *n > static_cast<long>(kMaxTemplateNumber))
                    fail("template=" + value + " is not a number from 0 to " + std::to_string(kMaxTemplateNumber));
                else if (!defined[static_cast<std::size_t>(*n)]) fail("template " + value + " is not defined");
                else state.templateNumber = static_cast<uint16_t>(*n);
            } else if (key == "select") {
                if (value == "saved") {
                    state.flags |= kFlagSelectSaved;
                    continue;
                }
                // A constant selector keeps N in selectMask with width kSelectConstant; the
                // wildcard check in resolveAll treats it as not read from the frame.
                if (value.starts_with("const:")) {
                    const auto n = parseNumber(std::string_view(value).substr(6));
                    if (!n || *n < 0 || *n > 0xFFFFFFFFLL) fail("select=" + value + " is not const:N with N from 0 to 4294967295");
                    else state.selectWidth = kSelectConstant, state.selectMask = static_cast<uint32_t>(*n);
                    continue;
                }
                std::string_view text = value;
                // The text is split from the right: >>SHIFT, then &MASK, leaving AT:WIDTH.
                // "2:2&0x0FFF>>4" gives shift 4, mask 0xFFF, at 2 and width 2.
                const std::size_t shiftAt = text.find(">>");
                std::optional<long> shift = 0;
                if (shiftAt != std::string_view::npos) shift = parseNumber(text.substr(shiftAt + 2)), text = text.substr(0, shiftAt);
                const std::size_t maskAt = text.find('&');
                // A mask is at most 32 bits; read as such even where long has 32 bits.
                std::optional<long long> mask = 0xFFFFFFFFLL;
                if (maskAt != std::string_view::npos) {
                    mask = std::nullopt;
                    std::string_view maskText = text.substr(maskAt + 1);
                    unsigned long long value = 0;
                    // Hex only with a 0x prefix, otherwise decimal; empty text or trailing
                    // characters leave mask unset, and the check below reports it.
                    const bool hex = maskText.starts_with("0x") || maskText.starts_with("0X");
                    if (hex) maskText.remove_prefix(2);
                    const auto [end, problem] = std::from_chars(maskText.data(), maskText.data() + maskText.size(), value, hex ? 16 : 10);
                    if (problem == std::errc{} && end == maskText.data() + maskText.size() && !maskText.empty()) mask = static_cast<long long>(value);
                    text = text.substr(0, maskAt);
                }
                const std::size_t colon = text.find(':');
                const auto where = colon == std::string_view::npos ? std::nullopt : parseNumber(text.substr(0, colon));
                const auto width = colon == std::string_view::npos ? std::nullopt : parseNumber(text.substr(colon + 1));
                // Any missing or out-of-range part rejects the whole select= with one message, and
                // none of its parts is stored.
                if (!where || *where < -128 || *where > 127 || !width || (*width != 1 && *width != 2 && *width != 4) ||
                    !mask || *mask < 0 || *mask > 0xFFFFFFFFLL || !shift || *shift < 0 || *shift > 31)
                    fail("select=" + value + " is not AT:WIDTH[&MASK][>>SHIFT] (WIDTH 1, 2 or 4; SHIFT 0-31) or saved");
                else {
                    state.selectAt = static_cast<int8_t>(*where);
                    state.selectWidth = static_cast<uint8_t>(*width);
                    state.selectMask = static_cast<uint32_t>(*mask);
                    state.selectShift = static_cast<uint8_t>(*shift);
                }
            } else if (key == "min") {
                const auto n = parseNumber(value);
                if (!n || *n < 1 || *n > 255) fail("min=" + value + " is not a number from 1 to 255");
                else state.minimum = static_cast<uint8_t>(*n);
            } else if (key == "need") {
                const auto n = parseNumber(value);
                if (!n || *n < 1 || *n > 255) fail("need=" + value + " is not a number from 1 to 255");
                else state.need = static_cast<uint8_t>(*n);
            } else if (key == "handoff") {
                const auto found = std::find(std::begin(kHandoffNames) + 1, std::end(kHandoffNames), value);
                if (found == std::end(kHandoffNames)) fail("handoff=" + value + " is not ethertype or ip-protocol");
                else state.handoff = static_cast<uint8_t>(found - std::begin(kHandoffNames));
            } else if (key == "next" || key == "list" || key == "bad") {
                // The target is only queued here and looked up in resolveAll once every state is
                // numbered; list= also marks the state as a list.
                refs.emplace_back(&at, number, value, key == "next" ? 0 : key == "list" ? 1 : 2);
                if (key == "list") state.flags |= kFlagList;
            } else if (key == "length" || key == "enter" || key == "advance" || key == "decodable") {
                const auto e = parseExpr(value);
                if (!e) {
                    fail(key + "=" + value + " is not a number, rest, AT:WIDTH[&MASK][*SCALE][+ADD] (WIDTH 1-4, MASK up to 0xFFFF), "
                         "or name:, ber-header:, ber-size:, line:, line-text:, as2-path: AT[+ADD]");
                    continue;
                }
                (key == "length" ? state.length : key == "enter" ? state.enter : key == "advance" ? state.advance : state.decodable) = *e;
            } else {
                fail("unknown key " + quote(key));
            }
        }
        // These rules span several keys, so they run after the loop. The state is kept even when a
        // rule fails, so on lines and references to it do not raise further errors.
        if (state.need != 0 && !(state.flags & kFlagList)) reject(at, "state " + quote(state.name) + ": need= is for list states");
        if ((state.flags & kFlagSelectSaved) && (state.flags & kFlagSave))
            reject(at, "state " + quote(state.name) + ": a saved selector is saved already");
        const bool selects = (state.flags & kFlagSelectSaved) || state.selectWidth != 0;
        if ((state.flags & (kFlagKeepTemplate | kFlagRecall)) && !selects)
            reject(at, "state " + quote(state.name) + ": keep-template and recall take the template ID from select=");
        // recall needs a graph template, numbered kTemplateCount or higher.
        if ((state.flags & kFlagRecall) && (state.templateNumber == kNoTemplate || state.templateNumber < kTemplateCount))
            reject(at, "state " + quote(state.name) + ": recall needs template=N of prototypes, a graph template (" +
                           std::to_string(kTemplateCount) + "-" + std::to_string(kMaxTemplateNumber) + ")");
        result.states.push_back(std::move(state));
    }

    void readOn(const GraphLine& at, int current) {
        const auto& t = at.line->tokens;
        if (t.size() != 3) return reject(at, "an on line is: on VALUE STATE");
        // current is -1 when no state line comes before this one in its file.
        if (current < 0) return reject(at, "an on line needs a state line above it");
        const GraphState& state = result.states[static_cast<std::size_t>(current)];
        // The limit is the largest selector the state can produce: for select=2:2&0x0FFF>>4 it is
        // (0xFFFF & 0xFFF) >> 4 = 255. A saved selector may be any 32-bit value.
        uint64_t limit = 0xFFFFFFFFull;
        if (!(state.flags & kFlagSelectSaved)) {
            if (state.selectWidth == 0) return reject(at, "state " + quote(state.name) + " has no select= to compare with");
            limit = (state.selectWidth == 4 || state.selectWidth == kSelectConstant ? 0xFFFFFFFFull
                                                                                  : (1ull << (8 * state.selectWidth)) - 1);
            limit = (limit & state.selectMask) >> state.selectShift;
        }
        const auto value = keyValue(at, t[1].text, limit);
        if (!value) return;
        // Every accepted on line counts, including those whose target later fails to resolve.
        if (edgeRefs.size() == kMaxEdges) return overLimit(at, "on", kMaxEdges, onLimitReported);
        edgeRefs.emplace_back(&at, static_cast<uint16_t>(current), *value, t[2].text);
    }

    void readEntry(const GraphLine& at) {
        const auto& t = at.line->tokens;
        // Three tokens suit only an unkeyed point, which then takes key 0.
        if (t.size() < 3 || t.size() > 4) return reject(at, "an entry line is: entry POINT [VALUE] STATE");
        const PointName* point = pointNamed(t[1].text);
        if (!point) {
            std::string names;
            for (const auto& p : kPoints) names += (names.empty() ? "" : ", ") + std::string(p.name);
            return reject(at, "unknown entry point " + quote(t[1].text) + " (" + names + ")");
        }
        if (point->keyed && t.size() != 4) return reject(at, "entry " + std::string(point->name) + " needs a VALUE");
        uint32_t key = 0;
        uint8_t flags = 0;
        // A wildcard keeps key 0; resolveAll checks its target state later.
        if (t.size() == 4 && t[2].text == "any") {
            flags = kEntryWildcard;
            wildcardChecks.emplace_back(&at, t.back().text);
        } else if (t.size() == 4) {
            // Points on one-byte fields take keys up to 255, the others up to 65535.
            const uint64_t limit = point->point == kEntryIpProtocol || point->point == kEntryIcmpType ||
                                           point->point == kEntryIpv4Options || point->point == kEntryTcpOptions ||
                                           point->point == kEntryIpv4Stamps || point->point == kEntryIpv4FirstOption ||
                                           point->point == kEntryTcpFirstOption
                                       ? 255
                                       : 65535;
            const auto value = keyValue(at, t[2].text, limit);
            if (!value) return;
            key = *value;
        }
        // Each point may have one wildcard entry and one entry for each key.
        if (!entryKeys.emplace(point->point, flags ? ~0ull : key).second)
            return reject(at, "entry " + std::string(point->name) + " " + (flags ? std::string("any") : std::to_string(key)) +
                                  " is given twice");
        if (result.entries.size() == kMaxEntries) return overLimit(at, "entry", kMaxEntries, entryLimitReported);
        // State 0 is a placeholder until resolveAll fills it in from entryRefs.
        result.entries.push_back({point->point, flags, key, 0});
        entryRefs.emplace_back(&at, result.entries.size() - 1, t.back().text);
    }

    std::optional<uint16_t> resolve(const GraphLine& at, const std::string& name, bool stopAllowed) {
        // Entries pass stopAllowed false, so an entry cannot lead to stop.
        if (name == "stop" && stopAllowed) return kNoState;
        const auto found = stateByName.find(name);
        if (found == stateByName.end()) {
            reject(at, "state " + quote(name) + " is not defined");
            return std::nullopt;
        }
        return found->second;
    }

    void resolveAll() {
        for (const auto& [at, state, target, which] : refs) {
            // resolve has already reported an unknown name, and the field keeps its default,
            // kNoState.
            const auto number = resolve(*at, target, true);
            if (!number) continue;
            GraphState& s = result.states[state];
            (which == 0 ? s.next : which == 1 ? s.listEnd : s.bad) = *number;
        }
        for (const auto& [at, state, value, target] : edgeRefs) {
            const auto number = resolve(*at, target, true);
            if (!number) continue;
            auto& edges = result.states[state].edges;
            const uint32_t selector = value;
            // The first on line with a given value wins; later ones are reported.
            if (std::any_of(edges.begin(), edges.end(), [&](const auto& e) { return e.first == selector; })) {
                reject(*at, "state " + quote(result.states[state].name) + " has value " + std::to_string(value) + " twice");
                continue;
            }
            edges.emplace_back(value, *number);
        }
        for (const auto& [at, index, target] : entryRefs) {
            const auto number = resolve(*at, target, false);
            if (number) result.entries[index].state = *number;
        }
        // Values are unique within a state, so this orders the edges by selector value.
        for (auto& state : result.states) std::sort(state.edges.begin(), state.edges.end());
        for (const auto& [at, target] : wildcardChecks) {
            const auto found = stateByName.find(target);
            if (found == stateByName.end()) continue;  // named above
            const GraphState& s = result.states[found->second];
            // Refused when the state has no select=, a constant or saved selector, or no edges.
            if (s.selectWidth == 0 || s.selectWidth == kSelectConstant || (s.flags & kFlagSelectSaved) || s.edges.empty())
                reject(*at, "the state of a wildcard entry (" + quote(target) +
                                ") must read a selector from the frame and have on lines: they decide whether it is taken");
        }
        // Sorted by point, then keyed before wildcard, then key. This runs last because the
        // indices held in entryRefs refer to the unsorted order.
        std::stable_sort(result.entries.begin(), result.entries.end(), [](const GraphEntry& a, const GraphEntry& b) {
            return a.point != b.point ? a.point < b.point : a.flags != b.flags ? a.flags < b.flags : a.key < b.key;
        });
    }
};

void putWord(std::vector<uint8_t>& out, uint16_t word) {
    out.push_back(static_cast<uint8_t>(word));
    out.push_back(static_cast<uint8_t>(word >> 8));
}
void putLong(std::vector<uint8_t>& out, uint32_t value) {
    putWord(out, static_cast<uint16_t>(value));
    putWord(out, static_cast<uint16_t>(value >> 16));
}
// Eight bytes: width and at, then scale, add and mask as little-endian words; exprAt reads the
// same layout.
void putExpr(std::vector<uint8_t>& out, const GraphExpr& e) {
    out.push_back(e.width);
    out.push_back(static_cast<uint8_t>(e.at));
    putWord(out, e.scale);
    putWord(out, static_cast<uint16_t>(e.add));
    putWord(out, e.mask);
}
uint16_t wordAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t longAt(const uint8_t* p) { return wordAt(p) | static_cast<uint32_t>(wordAt(p + 2)) << 16; }
GraphExpr exprAt(const uint8_t* p) {
    return GraphExpr{p[0], static_cast<int8_t>(p[1]), wordAt(p + 2), static_cast<int16_t>(wordAt(p + 4)), wordAt(p + 6)};
}

std::size_t edgeCount(const GraphSection& graph) {
    std::size_t count = 0;
    for (const auto& state : graph.states) count += state.edges.size();
    return count;
}

}  // namespace

// A zero followed by a digit is refused, so "010" fails while "0" and "0x10" reach parseNumber.
std::optional<long> parseKeyNumber(std::string_view text) {
    if (text.size() > 1 && text[0] == '0' && std::isdigit(static_cast<unsigned char>(text[1]))) return std::nullopt;
    return parseNumber(text);
}

GraphSection parseGraphLines(const std::vector<GraphLine>& lines, const DefinedTemplates& definedTemplates,
                             Diagnostics& errors) {
    GraphParse parse{definedTemplates, errors, {}, {}, {}, {}, {}, {}, {}, {}};
    // With no graph lines the section is returned not present, so encodeGraphSection writes
    // nothing.
    if (lines.empty()) return {};
    parse.result.present = true;
    // States first, so on, next= and entry lines may name a state of any file.
    const SourceFile* file = nullptr;
    int current = -1;
    std::vector<int> stateOfLine(lines.size(), -1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // current resets at each new file, so an on line belongs to the nearest state line above
        // it in the same file.
        if (lines[i].file != file) file = lines[i].file, current = -1;
        const std::string& directive = lines[i].line->tokens[0].text;
        if (directive == "state") {
            const std::size_t before = parse.result.states.size();
            parse.readState(lines[i]);
            // -2 marks lines under a refused state line; their on lines are skipped because the
            // state line is already reported. With file A holding "state x" and "on 1 y" and file
            // B holding "on 2 z", the first on line gets state 0 and the second gets -1, so it is
            // refused.
            current = parse.result.states.size() > before ? static_cast<int>(before) : -2;
        }
        stateOfLine[i] = current;
    }
    // The second pass may read every state, including those defined in later files.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& directive = lines[i].line->tokens[0].text;
        if (directive == "on") {
            if (stateOfLine[i] == -2) continue;  // its state line was rejected
            parse.readOn(lines[i], stateOfLine[i]);
        } else if (directive == "entry") {
            parse.readEntry(lines[i]);
        }
    }
    // resolveAll runs once, after every state, on and entry line has been read.
    parse.resolveAll();
    return std::move(parse.result);
}

std::size_t graphRecordCount(const GraphSection& graph) {
    std::size_t count = 0;
    for (const auto& records : graph.templates) count += records.size();
    return count;
}

// An absent section takes no store; template slots count every number up to the highest defined
// one, empty ones included.
std::size_t graphStoreBytes(const GraphSection& graph) {
    if (!graph.present) return 0;
    return graph.states.size() * kGraphStateBytes + edgeCount(graph) * kEdgeBytes + graph.entries.size() * kEntryBytes +
           graph.templates.size() * kTemplateSlotBytes + graphRecordCount(graph) * kRecordBytes;
}

void encodeGraphSection(const GraphSection& graph, std::vector<uint8_t>& out) {
    if (!graph.present) return;
    // The version follows the mark at offset 8, and the five counts at offsets 10 to 18, where
    // decodeGraphSection reads them.
    out.insert(out.end(), std::begin(kSectionMark), std::end(kSectionMark));
    putWord(out, kSectionVersion);
    putWord(out, static_cast<uint16_t>(graph.states.size()));
    putWord(out, static_cast<uint16_t>(edgeCount(graph)));
    putWord(out, static_cast<uint16_t>(graph.entries.size()));
    putWord(out, static_cast<uint16_t>(graph.templates.size()));
    putWord(out, static_cast<uint16_t>(graphRecordCount(graph)));
    // Edges are written state by state below, so each state's edges start at the sum of the
    // earlier counts: states with 2, 0 and 3 edges get 0, 2 and 2.
    uint16_t firstEdge = 0;
    for (const auto& s : graph.states) {
        const std::size_t start = out.size();
        putWord(out, s.templateNumber);
        out.push_back(s.flags);
        out.push_back(s.handoff);
        out.push_back(s.selectWidth);
        out.push_back(static_cast<uint8_t>(s.selectAt));
        out.push_back(s.selectShift);
        out.push_back(s.need);
        putLong(out, s.selectMask);
        putWord(out, firstEdge);
        putWord(out, static_cast<uint16_t>(s.edges.size()));
        putWord(out, s.next);
        putWord(out, s.listEnd);
        putWord(out, s.bad);
        for (const auto* e : {&s.length, &s.enter, &s.advance, &s.decodable}) putExpr(out, *e);
        out.push_back(s.minimum);
        // Zero padding to kGraphStateBytes makes a state's position its index times that size.
        out.resize(start + kGraphStateBytes, 0);
        firstEdge = static_cast<uint16_t>(firstEdge + s.edges.size());
    }
    for (const auto& s : graph.states)
        for (const auto& [value, next] : s.edges) {
            putLong(out, value);
            putWord(out, next);
        }
    for (const auto& e : graph.entries) {
        out.push_back(e.point);
        out.push_back(e.flags);
        putLong(out, e.key);
        putWord(out, e.state);
    }
    // Records are indexed the same way as edges: each slot gives a count and the running first
    // index.
    uint16_t firstRecord = 0;
    for (const auto& records : graph.templates) {
        putWord(out, static_cast<uint16_t>(records.size()));
        putWord(out, firstRecord);
        firstRecord = static_cast<uint16_t>(firstRecord + records.size());
    }
    for (const auto& records : graph.templates)
        for (const auto& record : records) putRecord(out, record);
}

bool decodeGraphSection(std::span<const uint8_t> bytes, GraphSection& graph, std::string& error) {
    graph = {};
    if (bytes.size() < kSectionHeaderBytes || std::memcmp(bytes.data(), kSectionMark, sizeof kSectionMark) != 0) {
        error = "the bytes behind the templates are not a graph section";
        return false;
    }
    if (wordAt(bytes.data() + 8) != kSectionVersion) {
        error = "the graph section has version " + std::to_string(wordAt(bytes.data() + 8));
        return false;
    }
    const unsigned states = wordAt(bytes.data() + 10), edges = wordAt(bytes.data() + 12), entries = wordAt(bytes.data() + 14);
    const unsigned templates = wordAt(bytes.data() + 16), records = wordAt(bytes.data() + 18);
    // The counts are 16-bit words, so the size_t total cannot overflow; this one check keeps every
    // pointer computed below inside bytes.
    const std::size_t need = kSectionHeaderBytes + std::size_t{states} * kGraphStateBytes + std::size_t{edges} * kEdgeBytes +
                             std::size_t{entries} * kEntryBytes + std::size_t{templates} * kTemplateSlotBytes +
                             std::size_t{records} * kRecordBytes;
    if (bytes.size() < need) {
        error = "the file ends inside the graph section";
        return false;
    }
    if (templates > kMaxGraphTemplates) {
        error = "the graph section has " + std::to_string(templates) + " templates, above " + std::to_string(kMaxGraphTemplates);
        return false;
    }
    const uint8_t* stateBytes = bytes.data() + kSectionHeaderBytes;
    const uint8_t* edgeBytes = stateBytes + std::size_t{states} * kGraphStateBytes;
    const uint8_t* entryBytes = edgeBytes + std::size_t{edges} * kEdgeBytes;
    const uint8_t* slotBytes = entryBytes + std::size_t{entries} * kEntryBytes;
    const uint8_t* recordBytes = slotBytes + std::size_t{templates} * kTemplateSlotBytes;
    graph.present = true;
    auto stateOk = [&](uint16_t n) { return n == kNoState || n < states; };
    for (unsigned i = 0; i < states; ++i) {
        const uint8_t* p = stateBytes + i * kGraphStateBytes;
        GraphState s;
        // Names s0, s1 and so on are made up here, since the section stores no state names.
        s.name = "s" + std::to_string(i);
        s.templateNumber = wordAt(p + kStateTemplate);
        s.flags = p[kStateFlags];
        s.handoff = p[kStateHandoff];
        s.selectWidth = p[kStateSelectWidth];
        s.selectAt = static_cast<int8_t>(p[kStateSelectAt]);
        s.selectShift = p[kStateSelectShift];
        s.need = p[kStateNeed];
        s.selectMask = longAt(p + kStateSelectMask);
        const unsigned first = wordAt(p + kStateFirstEdge), count = wordAt(p + kStateEdgeCount);
        s.next = wordAt(p + kStateNext);
        s.listEnd = wordAt(p + kStateListEnd);
        s.bad = wordAt(p + kStateBad);
        s.length = exprAt(p + kStateLength);
        s.enter = exprAt(p + kStateEnter);
        s.advance = exprAt(p + kStateAdvance);
        s.decodable = exprAt(p + kStateDecodable);
        s.minimum = p[kStateMinimum];
        // Refused when the edge range runs past the edge count, a target is neither kNoState nor
        // an existing state, the handoff code is unknown, or the template lies beyond this
        // section's graph templates.
        if (first + count > edges || !stateOk(s.next) || !stateOk(s.listEnd) || !stateOk(s.bad) || s.handoff > kLastHandoff ||
            (s.templateNumber != kNoTemplate && s.templateNumber >= kTemplateCount + templates)) {
            error = "graph state " + std::to_string(i) + " is not sound";
            return false;
        }
        for (unsigned k = 0; k < count; ++k) {
            const uint8_t* e = edgeBytes + (first + k) * kEdgeBytes;
            // An edge target may be kNoState (stop), like the other state references.
            if (!stateOk(wordAt(e + 4))) {
                error = "an edge of graph state " + std::to_string(i) + " leads nowhere";
                return false;
            }
            s.edges.emplace_back(longAt(e), wordAt(e + 4));
        }
        graph.states.push_back(std::move(s));
    }
    for (unsigned i = 0; i < entries; ++i) {
        const uint8_t* p = entryBytes + i * kEntryBytes;
        // An entry needs a known point, flags no higher than kEntryWildcard, and an existing
        // state; stop is not allowed, as in resolve for entries.
        if (!pointNumbered(p[0]) || p[1] > kEntryWildcard || wordAt(p + 6) >= states) {
            error = "graph entry " + std::to_string(i) + " is not sound";
            return false;
        }
        graph.entries.push_back({p[0], p[1], longAt(p + 2), wordAt(p + 6)});
    }
    for (unsigned i = 0; i < templates; ++i) {
        const uint8_t* p = slotBytes + i * kTemplateSlotBytes;
        const unsigned count = wordAt(p), first = wordAt(p + 2);
        // Each slot's record range must lie within the record count given in the header.
        if (count > kMaxRecordsPerTemplate || first + count > records) {
            error = "the records of graph template " + std::to_string(kTemplateCount + i) + " lie outside the section";
            return false;
        }
        auto& list = graph.templates.emplace_back();
        for (unsigned r = 0; r < count; ++r) list.push_back(recordAt(recordBytes + (first + r) * kRecordBytes));
    }
    return true;
}

std::string graphSourceText(const GraphSection& graph) {
    if (!graph.present) return "";
    // kNoState prints as "stop", the word resolve reads back.
    auto name = [&](uint16_t n) { return n == kNoState ? std::string("stop") : graph.states[n].name; };
    std::string text = "\n# The parse graph: where the fixed rules end.\n";
    // Entries print in stored order; a wildcard prints "any", and an unkeyed point prints its key
    // too, which readEntry accepts as four tokens.
    for (const auto& e : graph.entries) {
        const PointName* point = pointNumbered(e.point);
        const std::string key = (e.flags & kEntryWildcard) ? std::string("any") : std::to_string(e.key);
        text += "entry " + std::string(point->name) + " " + key + " " + name(e.state) + "\n";
    }
    for (const auto& s : graph.states) {
        text += "\nstate " + s.name;
        if (s.templateNumber != kNoTemplate) text += " template=" + std::to_string(s.templateNumber);
        // The mask prints only when it is not all ones and the shift only when nonzero, so this
        // reproduces a select such as "select=2:2&0xFFF>>4".
        if (s.flags & kFlagSelectSaved) text += " select=saved";
        else if (s.selectWidth == kSelectConstant) {
            text += " select=const:" + std::to_string(s.selectMask);
        } else if (s.selectWidth != 0) {
            text += " select=" + std::to_string(s.selectAt) + ":" + std::to_string(s.selectWidth);
            if (s.selectMask != 0xFFFFFFFF) {
                char mask[16];
                std::snprintf(mask, sizeof mask, "&0x%X", static_cast<unsigned>(s.selectMask));
                text += mask;
            }
            if (s.selectShift != 0) text += ">>" + std::to_string(s.selectShift);
        }
        if (s.flags & kFlagSave) text += " save";
        if (s.flags & kFlagMark) text += " mark";
        if (s.flags & kFlagKeepTemplate) text += " keep-template";
        if (s.flags & kFlagKeepField) text += " keep-field";
        if (s.flags & kFlagRecall) text += " recall";
        // list= prints only for states flagged as lists.
        if (s.flags & kFlagList) text += " list=" + name(s.listEnd);
        if (s.need != 0) text += " need=" + std::to_string(s.need);
        if (s.minimum != 0) text += " min=" + std::to_string(s.minimum);
        if (s.next != kNoState) text += " next=" + name(s.next);
        if (s.bad != kNoState) text += " bad=" + name(s.bad);
        if (s.handoff != kHandoffNone) text += " handoff=" + std::string(kHandoffNames[s.handoff]);
        const std::pair<const char*, const GraphExpr*> exprs[] = {
            {"length", &s.length}, {"enter", &s.enter}, {"advance", &s.advance}, {"decodable", &s.decodable}};
        for (const auto& [key, e] : exprs)
            if (e->width != kExprAbsent) text += std::string(" ") + key + "=" + exprText(*e);
        text += "\n";
        // Numbers are read back with at most 9 digits: a wider value (four bytes of text
        // under select=0:4) is written in hex, which always fits.
        for (const auto& [value, next] : s.edges) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(value));
            // 4294967295 prints as 0xFFFFFFFF, while 999999999 stays decimal.
            text += "on " + (value > 999999999u ? std::string(hex) : std::to_string(value)) + " " + name(next) + "\n";
        }
    }
    return text;
}

}  // namespace netsift::data
