// Summary mode: one line per frame, "PROTO SOURCE > DESTINATION: FACT, FACT", from the
// records the data files give a role. Values are rendered by the field formatter, so a
// summary shows an address, a port or a type exactly as its field line would, only
// shorter: the name where the tables give one, else the value.
#include "output/summary_line.h"

#include <cstring>
#include <string_view>

#include "base/option_word.h"
#include "base/text_format.h"
#include "dissect/frame_dissector.h"
#include "output/output_lines.h"
#include "render/field_formatter.h"

namespace netsift {

namespace {
constexpr std::size_t kLayerColumn = 6;   // the short name in 5 and a blank, as on every line
constexpr std::size_t kValueColumn = 21;  // where a field line's value begins
constexpr std::size_t kNameLength = 14;   // the most of a field name any line shows
constexpr int kMaxFacts = 32;             // more would not fit the widest line anyway
constexpr int kNone = -1;
constexpr uint8_t kFirstFixedText = 142;  // names= selectors of the texts of table 55
constexpr uint8_t kLastFixedText = 249;
constexpr uint8_t kYesIfNonzero = 252;    // names=yes-if-set
constexpr uint8_t kYesIfZero = 253;       // names=yes-if-clear

enum class Role : uint8_t { none, fact, source, destination };

Role roleOf(const FieldRecord& record) {
    // The dissector gives the payload record it shows a visibility byte of its own, and a
    // banner says nothing about the frame: neither is ever part of a summary.
    if (record.recordKind == kKindPayload || record.recordKind == kKindLayerTitle) return Role::none;
    switch (record.visibility & kVisibilityRoleMask) {
        case kRoleSummary: return Role::fact;
        case kRoleSource: return Role::source;
        case kRoleDestination: return Role::destination;
        default: return Role::none;
    }
}

// A transport's ports are numbers; addresses of every layer are shown some other way.
bool isPort(const FieldRecord& record) {
    switch (record.displayType & kDisplayTypeBits) {
        case kDisplayNumber: case kDisplayNumberLE: case kDisplayNumber2: return true;
        default: return false;
    }
}

bool isPresent(const FieldRecord& record, int decodable) {
    return record.frameOffset >= 0 && record.frameOffset + record.byteLength <= decodable;
}

class LayerSet {
public:
    bool has(uint8_t layer) const { return bits_[layer / 8] & (1u << (layer % 8)); }
    void add(uint8_t layer) { bits_[layer / 8] = static_cast<uint8_t>(bits_[layer / 8] | (1u << (layer % 8))); }

private:
    uint8_t bits_[32] = {};
};

struct Side {
    int address = kNone;
    int port = kNone;
};

// What the list says about the frame, as indices of its records.
struct Findings {
    Side source;
    Side destination;
    int protocol = kNone;   // the innermost record with a role: its layer names the protocol
    int transport = kNone;  // the first port record behind the innermost addresses
    int facts[kMaxFacts];
    int factCount = 0;
    bool cut = false;       // a record with a role lies past the decodable end
};

// Goes through the records in frame order. Each header with addresses replaces the
// addresses (and ports) found before it, so the innermost ones stay. Once another layer
// has given facts, addresses of a layer seen before belong to a packet quoted inside a
// message (an ICMPv6 error carries the packet it is about): the scan ends there, as it
// does at a second transport header behind the same addresses.
Findings scanRoles(const FieldList& list, int decodable) {
    Findings found;
    LayerSet addressed;
    int pairLayer = kNone;
    bool factSincePair = false;
    for (int i = 0; i < list.count; ++i) {
        const FieldRecord& record = list.records[i];
        const Role role = roleOf(record);
        if (role == Role::none) continue;
        const bool address = role != Role::fact && !isPort(record);
        if (address && factSincePair && addressed.has(record.layerIndex)) break;
        Side& side = role == Role::destination ? found.destination : found.source;
        const bool present = isPresent(record, decodable);
        if (role != Role::fact && !address && present && side.port != kNone) break;
        found.protocol = i;
        if (!present) {
            found.cut = true;
            continue;
        }
        if (role == Role::fact) {
            if (found.factCount < kMaxFacts) found.facts[found.factCount++] = i;
            // A header's own facts (IPv4's fragment flag) say nothing of what follows it.
            if (pairLayer != kNone && record.layerIndex != pairLayer) factSincePair = true;
            continue;
        }
        if (address) {
            // A new layer, or a side this header's layer has already filled: a new header.
            if (record.layerIndex != pairLayer || side.address != kNone) {
                found.source = Side{};
                found.destination = Side{};
                found.transport = kNone;
                pairLayer = record.layerIndex;
                factSincePair = false;
            }
            side.address = i;
            addressed.add(record.layerIndex);
        } else {
            side.port = i;
            if (found.transport == kNone) found.transport = i;
        }
    }
    return found;
}

// The records of one header: the run of records of the same layer around index.
struct Run {
    int first;
    int last;
};

Run runAround(const FieldList& list, int index) {
    const uint8_t layer = list.records[index].layerIndex;
    Run run{index, index};
    while (run.first > 0 && list.records[run.first - 1].layerIndex == layer) --run.first;
    while (run.last + 1 < list.count && list.records[run.last + 1].layerIndex == layer) ++run.last;
    return run;
}

// Where the header of the run begins: its banner, or failing that its first field.
int runStart(const FieldList& list, Run run) {
    int start = kNone;
    for (int i = run.first; i <= run.last; ++i) {
        const int offset = list.records[i].frameOffset;
        if (offset >= 0 && (start == kNone || offset < start)) start = offset;
    }
    return start;
}

// The bytes behind the transport header: from its data offset where it has one (TCP),
// else from where its records end (UDP). kNone when the header is not all there.
int payloadLength(const FieldList& list, FrameView frame, int transport, int decodable) {
    const Run run = runAround(list, transport);
    const int start = runStart(list, run);
    if (start == kNone) return kNone;
    int end = start;
    for (int i = run.first; i <= run.last; ++i) {
        const FieldRecord& record = list.records[i];
        if (record.recordKind == kKindPayload) continue;
        if (record.frameOffset + record.byteLength > end) end = record.frameOffset + record.byteLength;
        // A data offset shorter than the fixed header is not believed.
        if (record.recordKind == kKindDataOffset && isPresent(record, decodable)) {
            const int stated = start + (frame.at(record.frameOffset) >> 4) * 4;
            if (stated > end) end = stated;
        }
    }
    return end <= decodable ? decodable - end : kNone;
}

// A record's value as its field line shows it, and apart from it the name the tables
// give the value. Both point into buffers that the next render overwrites.
class ValueRenderer {
public:
    ValueRenderer(Decoder& decoder, int decodable)
        : scope_{*decoder.data, decoder.frame(), decoder.state.options, decoder.addressName},
          named_(decoder.scratch),
          decodable_(decodable) {}

    std::string_view value;
    std::string_view name;

    void render(const FieldRecord& record) {
        // Copies, made visible and single: the formatter may shorten or rename what it shows.
        FieldRecord copy = record;
        copy.visibility = kVisibilityLevels;
        copy.repeatCount = 0;
        const bool named = (copy.displayType & kDisplayNamed) != 0;
        copy.displayType = static_cast<uint8_t>(copy.displayType & ~kDisplayNamed);
        bare_.clear();
        formatField(scope_, copy, bare_, decodable_);
        value = valueOf(bare_);
        name = {};
        if (!named) return;
        copy = record;
        // Visible, and named by the same table (an extension table's bit kept).
        copy.visibility = static_cast<uint8_t>(kVisibilityLevels | (record.visibility & kVisibilityExtensionNames));
        copy.repeatCount = 0;
        named_.clear();
        formatField(scope_, copy, named_, decodable_);
        // The named line is the bare one plus " (NAME)".
        const std::string_view full = valueOf(named_);
        if (full.size() > value.size() + 3 && full.substr(0, value.size()) == value &&
            full.substr(value.size(), 2) == " (" && full.back() == ')')
            name = full.substr(value.size() + 2, full.size() - value.size() - 3);
    }

    // The 6-character layer column of the record's layer.
    std::string_view layerColumn(const FieldRecord& record) {
        formatLinePrefix(scope_.data, record, bare_);
        bare_.truncate(kLayerColumn);
        return {bare_.c_str(), bare_.size()};
    }

private:
    static std::string_view valueOf(const LineText& text) {
        if (text.size() <= kValueColumn) return {};
        return {text.c_str() + kValueColumn, text.size() - kValueColumn};
    }

    RenderScope scope_;
    LineText& named_;
    const int decodable_;
    char bareBuffer_[kLineScratchSize];
    LineText bare_{bareBuffer_, sizeof bareBuffer_};
};

std::string_view fieldName(const FieldRecord& record) {
    std::size_t length = strnlen(record.fieldName, kNameLength);
    while (length > 0 && record.fieldName[length - 1] == ' ') --length;
    return {record.fieldName, length};
}

// "_._.0.ACK.PSH.0.0.0" says ACK and PSH: the cells that are neither clear nor hidden.
void appendSetFlags(LineText& line, std::string_view diagram) {
    bool any = false;
    while (!diagram.empty()) {
        const std::size_t dot = diagram.find('.');
        const std::string_view cell = diagram.substr(0, dot);
        if (!cell.empty() && cell != "_" && cell != "0") {
            if (any) line.push(' ');
            line.append(cell);
            any = true;
        }
        if (dot == std::string_view::npos) break;
        diagram.remove_prefix(dot + 1);
    }
    if (!any) line.append("none");
}

// A bit diagram without a name: only its shown bits, "_.1._._" as "1".
void appendShownBits(LineText& line, std::string_view diagram) {
    for (char c : diagram)
        if (c == '0' || c == '1') line.push(c);
}

// A flag named yes or no: a fact only while it says yes, and then its name says it all.
enum class Flag : uint8_t { notFlag, set, clear };

Flag flagOf(const FieldRecord& record, const ValueRenderer& values) {
    if (!(record.displayType & kDisplayNamed) ||
        (record.nameTableNo != kYesIfNonzero && record.nameTableNo != kYesIfZero))
        return Flag::notFlag;
    return values.name == "yes" ? Flag::set : Flag::clear;
}

// A value named by a table ("Echo Request") or a status word ("OK") is its name; a
// fixed text is a remark on the value ("1480 bytes (non-first)"), so both stay.
void appendFactValue(LineText& line, const FieldRecord& record, const ValueRenderer& values) {
    const bool remark = (record.displayType & kDisplayNamed) && record.nameTableNo >= kFirstFixedText &&
                        record.nameTableNo <= kLastFixedText;
    if (record.recordKind == kKindFlagNames) {
        appendSetFlags(line, values.value);
    } else if (!values.name.empty() && !remark) {
        line.append(values.name);
    } else if (record.recordKind == kKindField && (record.displayType & kDisplayTypeBits) == kDisplayBits) {
        appendShownBits(line, values.value);
    } else {
        line.append(values.value);
        if (values.name.empty()) return;
        line.append(" (");
        line.append(values.name);
        line.push(')');
    }
}

// The dissector cuts a long text into pieces of the same name, one after the other.
bool continues(const FieldRecord& before, const FieldRecord& record) {
    return before.layerIndex == record.layerIndex && before.displayType == record.displayType &&
           std::memcmp(before.fieldName, record.fieldName, sizeof record.fieldName) == 0 &&
           before.frameOffset + before.byteLength == record.frameOffset;
}

bool isText(const FieldRecord& record) {
    const unsigned type = record.displayType & kDisplayTypeBits;
    return type == kDisplayChars || type == kDisplayText;
}

// ADDRESS[.PORT[(NAME)]], the address by its name where the tables give one; "?" for a
// side the frame does not tell.
void appendSide(LineText& line, const FieldList& list, const Side& side, ValueRenderer& values) {
    if (side.address == kNone && side.port == kNone) {
        line.push('?');
        return;
    }
    if (side.address != kNone) {
        values.render(list.records[side.address]);
        line.append(values.name.empty() ? values.value : values.name);
    } else {
        line.push('?');
    }
    if (side.port == kNone) return;
    values.render(list.records[side.port]);
    line.push('.');
    line.append(values.value);
    if (values.name.empty()) return;
    line.push('(');
    line.append(values.name);
    line.push(')');
}

class FactList {
public:
    explicit FactList(LineText& line) : line_(line) {}
    void next() {
        line_.append(first_ ? ": " : ", ");
        first_ = false;
    }

private:
    LineText& line_;
    bool first_ = true;
};

int lastProtocolRecord(const FieldList& list) {
    for (int i = list.count - 1; i >= 0; --i)
        if (list.records[i].recordKind != kKindPayload) return i;
    return kNone;
}
}  // namespace

SummaryPlace composeSummary(Decoder& decoder, uint16_t decodableLength, LineText& line) {
    line.clear();
    const FieldList& list = decoder.fields;
    const int decodable = decodableLength;
    if (!decoder.data || !decoder.data->descriptionsLoaded || !list.records) {
        line.append("      ? > ?");
        return {};
    }
    const Findings found = scanRoles(list, decodable);
    ValueRenderer values(decoder, decodable);

    // A frame whose records have no roles is named by its last header.
    const int protocol = found.protocol != kNone ? found.protocol : lastProtocolRecord(list);
    SummaryPlace place;
    if (protocol != kNone) {
        line.append(values.layerColumn(list.records[protocol]));
        place.layerIndex = list.records[protocol].layerIndex;
        // A header that begins past the frame's end (a frame cut short) is placed there,
        // covering nothing, so the record never names bytes the frame lacks.
        const int start = runStart(list, runAround(list, protocol));
        if (start != kNone) {
            const int at = start < decodable ? start : decodable;
            const int covered = decodable - at;
            place.frameOffset = static_cast<int16_t>(at);
            place.byteLength = static_cast<uint8_t>(covered > 255 ? 255 : covered);
        }
    } else {
        line.append("      ");
    }

    appendSide(line, list, found.source, values);
    line.append(" > ");
    appendSide(line, list, found.destination, values);

    FactList facts(line);
    const int payload = found.transport != kNone ? payloadLength(list, decoder.frame(), found.transport, decodable) : kNone;
    // The payload's length follows the transport's own facts (its flags), before those of
    // the protocols it carries.
    const int transportEnd = found.transport != kNone ? runAround(list, found.transport).last : kNone;
    bool lengthShown = payload == kNone;
    auto showLength = [&] {
        facts.next();
        line.append("len ");
        appendUnsigned(line, static_cast<uint32_t>(payload));
        lengthShown = true;
    };
    for (int k = 0; k < found.factCount; ++k) {
        const int index = found.facts[k];
        const FieldRecord& record = list.records[index];
        if (!lengthShown && index > transportEnd) showLength();
        values.render(record);
        if (k > 0 && found.facts[k - 1] == index - 1 && continues(list.records[index - 1], record)) {
            if (isText(record)) line.append(values.value);
            continue;
        }
        const Flag flag = flagOf(record, values);
        if (flag == Flag::clear) continue;
        facts.next();
        const std::string_view name = fieldName(record);
        if (flag == Flag::set) {
            line.append(name.empty() ? values.name : name);
            continue;
        }
        if (!name.empty()) {
            line.append(name);
            line.push(' ');
        }
        appendFactValue(line, record, values);
    }
    if (!lengthShown) showLength();
    // A transport header the frame ends inside, even one whose ports are there.
    if (found.cut || (found.transport != kNone && payload == kNone)) {
        facts.next();
        line.append("<cut>");
    }
    return place;
}

void runSummary(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength) {
    // The list is built as for the full detail level, so the summary is the same whatever
    // level the request names.
    FieldList& list = decoder.fields;
    const uint16_t requested = list.options;
    list.options = static_cast<uint16_t>((requested & ~OptionWord::levelMask) | NETSIFT_DETAIL_FULL);
    const int dissected = dissectFrame(list, decoder.frame(), decoder.state.linkType);
    list.options = requested;
    const uint16_t decodable =
        (dissected > 0 && dissected < frameLength) ? static_cast<uint16_t>(dissected) : frameLength;

    char text[256];
    LineText line(text, sizeof text);
    const SummaryPlace place = composeSummary(decoder, decodable, line);
    const LinePosition position{place.layerIndex, place.frameOffset, place.byteLength, 0xFF};
    appendLine(decoder, line.c_str(), lineCount, &position);
}

}  // namespace netsift
