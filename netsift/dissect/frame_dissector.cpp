// Chooses the templates that describe the current frame from its own bytes, appends
// them in frame order, moves the copies to where their headers lie, cuts long fields
// into display-sized pieces and works out how many bytes carry protocol data.
#include "dissect/frame_dissector.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "base/option_word.h"
#include "dissect/parse_graph.h"
#include "dissect/template_numbers.h"
#include "files/field_record.h"
#include "files/graph_format.h"

namespace netsift {

namespace {

// The templates whose roles the dissector relies on, by their labels in the data sources
// (kMacHeader, kIpv4Header, ...; kData and kIpv4Fragment only while the graph is loaded).
using namespace templates;

// Type/length values of 1514 and up are EtherTypes; below, the field is an 802.3 length.
constexpr uint16_t kFirstEtherType = 1514;
constexpr uint16_t kEtherTypeIpv4 = 0x0800;
constexpr uint16_t kSapPairIpv4 = 0x0606;  // DSAP and SSAP both 0x06
constexpr uint16_t kEtherTypeArp = 0x0806;
constexpr uint16_t kEtherTypeRarp = 0x8035;
constexpr uint16_t kRawFrameType = 0xFFFF;

constexpr uint8_t kSapSnap = 0xAA;
constexpr uint8_t kSapMacHeader = 0x54;  // a complete MAC header follows the LLC header
constexpr uint8_t kRawFrameByte = 0xFF;  // a raw 802.3 frame starts its data with 0xFF

constexpr uint8_t kShown = 0x07;
constexpr uint8_t kShownPayload = 0x27;
constexpr uint8_t kTcpPush = 0x08;
constexpr uint16_t kCutLimit = 512;  // cutting never makes the list reach this many records

constexpr int kNoRecord = -1;

// Positions in the list that must keep pointing at the same records across appends.
enum Noted { kLengthRecord, kRawFrameRecord, kTypeRecord, kNetworkStart, kNotedCount };

struct Dissection {
    explicit Dissection(FieldList& target) : list(target) {}

    FieldList& list;
    bool finalSeparators = false;  // separators take their follower's place after its shift
    // Every frame byte is read through the view. A position outside the captured frame
    // (before its start, or at or past its length) reads as 0, as if the byte were
    // absent: the header positions below are fixed, whatever the frame's length, and
    // the link stage may move the view past the end of a short frame.
    FrameView frame;
    int shift = 0;               // how far the view has moved past encapsulating headers
    int decodableLength = 0;
    uint16_t type = 0;           // the type/length value, or what takes its place
    int ipOptionsLength = 0;     // also where a transport header stands behind 34
    // With the graph section loaded the fixed rules go on through it, and their mends
    // apply; without it every rule works as it always did.
    bool extended = false;
    bool sapPair = false;        // type holds a DSAP/SSAP pair, not an EtherType
    // The graph handed a header back from inside another one (a tunnel, a sampled
    // packet): the inner header may shorten what is decodable, never lengthen it.
    bool handedBack = false;
    GraphWalk graph;
    // The three alternative records of the type/length field, then the first list
    // position of the network stage (a boundary, not a record).
    std::array<int, kNotedCount> noted{kNoRecord, kNoRecord, kNoRecord, kNoRecord};

    uint8_t view(int k) const { return frame.at(shift + k); }
    uint16_t view16(int k) const { return frame.be16(shift + k); }
};

int16_t moved(int16_t offset, int by) {
    return static_cast<int16_t>(static_cast<uint16_t>(offset) + static_cast<uint16_t>(by));
}

// Appends a template at a displacement, carrying the noted positions over a compaction.
// An append compacts the list first when it is long (template_append.cpp): it keeps, in
// their order, the records visible at the current detail level and the list's last
// record. Where each noted position would land is worked out while the records are still
// in place; it is taken over only when the count shows that records were dropped. A noted
// record that is dropped is no longer there to be set.
template <typename AppendStep>
uint16_t appendKeepingNoted(Dissection& s, AppendStep appendStep) {
    const uint16_t before = s.list.count;
    const uint8_t level = s.list.options & OptionWord::levelMask;
    const int reach = std::min<int>(*std::max_element(s.noted.begin(), s.noted.end()), before);
    std::array<int, kNotedCount> afterCompaction = s.noted;
    int kept = 0;
    for (int j = 0; j <= reach; ++j) {
        const bool survives = j < before && ((s.list.records[j].visibility & level) == level || j + 1 == before);
        for (int n = 0; n < kNotedCount; ++n) {
            if (s.noted[n] != j) continue;
            afterCompaction[n] = (n == kNetworkStart || survives) ? kept : kNoRecord;
        }
        if (survives) ++kept;
    }
    const uint16_t appended = appendStep();
    if (s.list.count != before + appended) s.noted = afterCompaction;
    return appended;
}

uint16_t append(Dissection& s, uint16_t templateNumber, int displacement = 0) {
    return appendKeepingNoted(
        s, [&] { return appendTemplateAt(s.list, templateNumber, static_cast<int16_t>(displacement)); });
}

// The alternatives are records firstIndex to firstIndex + 2 of the copy just appended;
// a template too short to hold them leaves none to set.
void noteAlternatives(Dissection& s, uint16_t appended, uint16_t needed, int firstIndex) {
    const int copyStart = s.list.count - appended;
    for (int n = 0; n < 3; ++n)
        s.noted[kLengthRecord + n] = appended >= needed ? copyStart + firstIndex + n : kNoRecord;
}

void setVisibility(const Dissection& s, Noted which, uint8_t visibility) {
    const int index = s.noted[which];
    if (index != kNoRecord && index < s.list.count) s.list.records[index].visibility = visibility;
}

void showOnly(const Dissection& s, Noted which) {
    for (Noted n : {kLengthRecord, kRawFrameRecord, kTypeRecord}) setVisibility(s, n, n == which ? kShown : 0);
}

// Ethernet II, 802.3 with 802.2 LLC (I, S and U control fields), SNAP, raw 802.3, and a
// MAC header carried behind an LLC header. Leaves s.type for the network stage.
void linkStage(Dissection& s) {
    for (;;) {
        if (s.type >= kFirstEtherType) {
            showOnly(s, kTypeRecord);
            return;
        }
        setVisibility(s, kTypeRecord, 0);
        if (s.shift == 0) s.decodableLength = s.type + 14;
        if (s.view(14) == kRawFrameByte) {
            s.type = kRawFrameType;
            setVisibility(s, kLengthRecord, 0);
            setVisibility(s, kRawFrameRecord, kShown);
            return;
        }
        setVisibility(s, kLengthRecord, kShown);
        setVisibility(s, kRawFrameRecord, 0);
        append(s, kLlcHeader, s.shift);

        const uint8_t control = s.view(16) & 0x03;
        if (control != 0x03) {
            append(s, control == 0x01 ? kLlcControlS : kLlcControlI, s.shift);
            s.type = s.view16(14);
            s.sapPair = true;
            s.shift += 4;
            return;
        }
        append(s, kLlcControlU, s.shift);
        switch (s.view(14)) {
        case kSapSnap: {
            const uint16_t appended = append(s, kSnapHeader, s.shift);
            noteAlternatives(s, appended, 5, 2);
            s.type = s.view16(20);
            s.sapPair = false;
            s.shift += 8;
            break;
        }
        case kSapMacHeader: {
            s.shift += 17;
            const uint16_t appended = append(s, kMacHeader, s.shift);
            noteAlternatives(s, appended, 4, appended - 4);
            s.type = s.view16(12);
            s.sapPair = false;
            break;
        }
        default:
            s.type = s.view16(14);
            s.sapPair = true;
            s.shift += 3;
            return;
        }
        if (s.shift + 14 >= s.decodableLength) return;
    }
}

// Where the fixed rules end, the graph goes on (only while its section is loaded).
void networkStage(Dissection& s);
void transportStage(Dissection& s, uint8_t protocol);

// A name's pointers count from the start of its message, which the graph marked: each
// name record keeps its distance to it (in bytes the record has no other use for), so
// the distance survives every later move of the copies.
uint16_t graphAppend(void* context, uint16_t templateNumber, int displacement) {
    Dissection& s = *static_cast<Dissection*>(context);
    const uint16_t appended = append(s, templateNumber, displacement);
    for (int i = s.list.count - appended; i < s.list.count; ++i) {
        FieldRecord& record = s.list.records[i];
        if ((record.displayType & kDisplayTypeBits) != kDisplayDnsName) continue;
        const int distance = std::clamp(record.frameOffset - s.graph.mark, 0, 0xFFFF);
        setNameDistance(record, static_cast<uint16_t>(distance));
    }
    return appended;
}

uint16_t graphAppendRecord(void* context, const FieldRecord& record, int displacement) {
    Dissection& s = *static_cast<Dissection*>(context);
    return appendKeepingNoted(s, [&] { return appendRecordAt(s.list, record, static_cast<int16_t>(displacement)); });
}

void graphSetLastLength(void* context, uint8_t byteLength) {
    FieldList& list = static_cast<Dissection*>(context)->list;
    if (list.count != 0) list.records[list.count - 1].byteLength = byteLength;
}

// The decodable end as a position of the view.
int viewEnd(const Dissection& s) { return s.decodableLength - s.shift; }

GraphResult runGraph(Dissection& s, uint8_t point, uint32_t key, int position, int bound, bool wildcard = false) {
    s.graph.shift = s.shift;
    s.graph.decodableEnd = viewEnd(s);
    const GraphAppender appender{&s, graphAppend, graphSetLastLength, graphAppendRecord};
    const LoadedGraph& loaded = s.list.data->graph;
    const GraphResult result = wildcard ? runParseGraphWildcard(loaded, point, position, bound, s.graph, appender)
                                        : runParseGraph(loaded, point, key, position, bound, s.graph, appender);
    s.decodableLength = s.graph.decodableEnd + s.shift;
    return result;
}

// The bytes behind the last header reached, unless a payload record already ends the list.
void appendDataAt(Dissection& s, int position) {
    const bool payloadLast = s.list.count != 0 && s.list.records[s.list.count - 1].recordKind == kKindPayload;
    if (!payloadLast && position < viewEnd(s)) append(s, kData, position);
}

// A value below 1514 handed back where an EtherType goes (a VLAN tag's, an inner MAC
// header's) is an IEEE 802.3 length: the LLC header behind it is read as behind the MAC
// header's length, and the length ends what is decodable. The record that shows the
// length is the graph's, so the MAC header's alternatives stay as they are.
void lengthHandedBack(Dissection& s) {
    s.noted[kLengthRecord] = s.noted[kRawFrameRecord] = s.noted[kTypeRecord] = kNoRecord;
    s.decodableLength = std::min(s.decodableLength, s.shift + 14 + s.type);
    linkStage(s);
}

// A header the graph hands back goes to the fixed rules; otherwise the bytes behind the
// walk are the payload.
void afterGraph(Dissection& s, const GraphResult& result) {
    switch (result.handoff) {
    case graph::kHandoffEthertype:
        // The headers read so far keep their places in the frame; the network stage
        // starts again behind them, with the view moved to the handed-back header.
        for (int i = std::max(0, s.noted[kNetworkStart]); i < s.list.count; ++i)
            s.list.records[i].frameOffset = moved(s.list.records[i].frameOffset, s.shift);
        s.noted[kNetworkStart] = s.list.count;
        s.shift += result.position - 14;
        s.type = static_cast<uint16_t>(result.value);
        s.sapPair = false;
        s.handedBack = true;
        if (s.type < kFirstEtherType) lengthHandedBack(s);
        networkStage(s);
        break;
    case graph::kHandoffIpProtocol:
        s.ipOptionsLength = result.position - 34;
        transportStage(s, static_cast<uint8_t>(result.value));
        break;
    default:
        appendDataAt(s, result.position);
        break;
    }
}

// Hands a value to the graph by its own entry; false when no entry takes it.
bool dispatchExact(Dissection& s, uint8_t point, uint32_t key, int position) {
    const GraphResult result = runGraph(s, point, key, position, viewEnd(s));
    if (!result.entered) return false;
    afterGraph(s, result);
    return true;
}

// The point's wildcard entry, once no key had an entry: taken only where the bytes confirm it.
bool dispatchWildcard(Dissection& s, uint8_t point, int position) {
    const GraphResult result = runGraph(s, point, 0, position, viewEnd(s), true);
    if (!result.entered) return false;
    afterGraph(s, result);
    return true;
}

// Hands a value no fixed rule names to the graph; false when no entry takes it.
bool dispatch(Dissection& s, uint8_t point, uint32_t key, int position) {
    return dispatchExact(s, point, key, position) || dispatchWildcard(s, point, position);
}

// A protocol on a port: the destination port first, then the source port, then a guess.
void dispatchPorts(Dissection& s, uint8_t point, int headerAt, int dataAt) {
    if (dataAt >= viewEnd(s)) return;
    if (!dispatchExact(s, point, s.view16(headerAt + 2), dataAt) && !dispatchExact(s, point, s.view16(headerAt), dataAt))
        dispatchWildcard(s, point, dataAt);
}

// The body of a sound first option that the fixed template shows only the head of
// (its type, length and first bytes): the graph goes on inside the option.
void firstOptionBody(Dissection& s, uint8_t point, int first, int end) {
    const uint8_t kind = s.view(first);
    const int length = s.view(first + 1);
    if (kind > 1 && length >= 2 && first + length <= end) runGraph(s, point, kind, first, first + length);
}

// The options behind the first one, up to end. The key tells the graph how the first one
// ended: 0 sound, 1 with a length that cannot be (the rest is bytes), 2 an End of List
// (the rest is padding).
void walkOptions(Dissection& s, uint8_t point, int first, int end) {
    const uint8_t kind = s.view(first);
    const int length = s.view(first + 1);
    uint32_t key = 0;
    int next = first + length;
    if (kind == 0 || kind == 1) {
        key = kind == 0 ? 2 : 0;
        next = first + 1;
    } else if (length < 2 || first + length > end) {
        key = 1;
        next = first + 2;
    }
    if (next < end) runGraph(s, point, key, next, end);
}

// The first option's template has a fixed shape: a length (record 2 of 4 for TCP, 5 of 8
// for IPv4), a pointer (IPv4 record 6) and four option bytes (the last record). Each is
// set to what this option has: one-byte options have no length, only the route and
// timestamp options have a pointer, and the bytes are the option's own.
void mendFirstOption(Dissection& s, uint16_t appended, uint16_t needed, int lengthRecord, int pointerRecord, uint8_t kind,
                     uint8_t length, bool hasPointer) {
    if (appended < needed) return;
    FieldRecord* copy = &s.list.records[s.list.count - appended];
    const bool oneByte = kind == 0 || kind == 1;
    if (oneByte) copy[lengthRecord].visibility = 0;
    if (pointerRecord >= 0 && (oneByte || !hasPointer)) copy[pointerRecord].visibility = 0;
    copy[needed - 1].byteLength = oneByte ? 1 : static_cast<uint8_t>(std::clamp<int>(length, 2, 4));
}

void icmpStage(Dissection& s) {
    const int at = s.ipOptionsLength;
    append(s, kIcmpHeader, at);
    auto appendBodies = [&](std::initializer_list<uint16_t> templates) {
        for (uint16_t t : templates) append(s, t, at);
    };
    switch (s.view(34 + at)) {
    case 0: case 8: case 37: appendBodies({kIcmpIdentifier}); break;
    case 13: case 14: appendBodies({kIcmpIdentifier, kIcmpTimestamps}); break;
    case 17: case 18: appendBodies({kIcmpIdentifier, kIcmpAddressMask}); break;
    case 3: case 4: case 11: appendBodies({kIcmpUnused, kIcmpOriginalDatagram}); break;
    case 10: appendBodies({kIcmpUnused}); break;
    case 5: appendBodies({kIcmpRedirect, kIcmpOriginalDatagram}); break;
    case 12: appendBodies({kIcmpParameterProblem, kIcmpOriginalDatagram}); break;
    case 38: appendBodies({kIcmpDomainNameReply}); break;
    case 9: {
        // The address entries follow the fixed part, 8 bytes each, from where the
        // Router Advertisement template's last record stands.
        append(s, kIcmpRouterAdvertisement, at);
        const int entries = s.view(38 + at);
        const int first = s.list.count ? s.list.records[s.list.count - 1].frameOffset : 0;
        for (int i = 0; i < entries; ++i) append(s, kIcmpRouterAddress, first + 8 * i);
        break;
    }
    default:
        if (s.extended) dispatch(s, graph::kEntryIcmpType, s.view(34 + at), 38 + at);
        break;
    }
}

void tcpStage(Dissection& s) {
    const int at = s.ipOptionsLength;
    append(s, kTcpHeader, at);
    const int headerEnd = 34 + at + (s.view(46 + at) >> 4) * 4;
    if ((s.view(46 + at) >> 4) > 5) {
        const uint16_t appended = append(s, kTcpOptions, at);
        if (s.extended) mendFirstOption(s, appended, 4, 2, -1, s.view(54 + at), s.view(55 + at), false);
        if (s.view(54 + at) == 2) append(s, kTcpMaxSegmentSize, at);
        if (s.extended) {
            firstOptionBody(s, graph::kEntryTcpFirstOption, 54 + at, headerEnd);
            walkOptions(s, graph::kEntryTcpOptions, 54 + at, headerEnd);
            appendDataAt(s, headerEnd);
        }
    }
    if (s.extended) dispatchPorts(s, graph::kEntryTcpPort, 34 + at, headerEnd);
    // A pushed segment carries text for the application: its data record shows
    // characters; any other segment's data shows as hexadecimal.
    if (s.list.count == 0) return;
    FieldRecord& last = s.list.records[s.list.count - 1];
    if (last.displayType != kDisplayHexChars || last.frameOffset >= s.decodableLength) return;
    const bool pushed = (s.view(47 + at) & kTcpPush) != 0;
    last.byteLength = pushed ? 32 : 8;
    last.displayType = pushed ? kDisplayChars : kDisplayHexChars;
}

void ipv4Stage(Dissection& s) {
    append(s, kIpv4Header);
    const int requestLength = s.frame.length;
    if (requestLength >= 17) {
        const int end = std::min(s.view16(16) + s.shift + 14, requestLength);
        s.decodableLength = s.handedBack ? std::min(end, s.decodableLength) : end;
    }

    // A packet handed back from inside a tunnel has options of its own, or none: the
    // outer header's length must not move its transport header.
    s.ipOptionsLength = 0;
    const int headerWords = s.view(14) & 0x0F;
    if (headerWords > 5) {
        const uint16_t appended = append(s, kIpv4Options);
        const int optionsLength = headerWords * 4 - 20;
        const uint8_t type = s.view(34);
        // Entries stop at the option's own length as well as at the header's end.
        const int ownLength = s.extended ? s.view(35) : optionsLength + 1;
        if (s.extended)
            mendFirstOption(s, appended, 8, 5, 6, type, s.view(35), type == 7 || type == 0x83 || type == 0x89 || type == 0x44);
        switch (type & 0x7F) {
        case 7: case 9:  // Record Route, Strict Source and Record Route
            if (optionsLength > 4)
                for (int i = 0; i < std::min(headerWords - 6, (ownLength - 3) / 4); ++i) append(s, kIpv4RouteEntry, 38 + 4 * i);
            break;
        case 0x44: {  // Timestamp
            append(s, kIpv4TimestampOption);
            const int flag = s.view(37) & 0x0F;
            if (s.extended && flag != 1 && flag != 3) {
                // Stamps without addresses, or a flag no one defined: the graph tells.
                runGraph(s, graph::kEntryIpv4Stamps, flag, 38, 34 + std::min(ownLength, optionsLength));
                break;
            }
            for (int i = 0; i < std::min(optionsLength - 4, ownLength - 4) / 8; ++i) append(s, kIpv4TimestampEntry, 38 + 8 * i);
            break;
        }
        default: break;
        }
        s.ipOptionsLength = optionsLength;
        if (s.extended) {
            firstOptionBody(s, graph::kEntryIpv4FirstOption, 34, 34 + optionsLength);
            walkOptions(s, graph::kEntryIpv4Options, 34, 34 + optionsLength);
        }
    }

    // A fragment other than the first carries no transport header, only data.
    if (s.extended && ((s.view(20) & 0x1F) << 8 | s.view(21)) != 0) {
        append(s, kIpv4Fragment);
        appendDataAt(s, 34 + s.ipOptionsLength);
        return;
    }
    transportStage(s, s.view(23));
}

void transportStage(Dissection& s, uint8_t protocol) {
    const int at = s.ipOptionsLength;
    switch (protocol) {
    case 1: icmpStage(s); break;
    case 6: tcpStage(s); break;
    case 17:
        append(s, kUdpHeader, at);
        if (s.extended) dispatchPorts(s, graph::kEntryUdpPort, 34 + at, 42 + at);
        break;
    default:
        if (s.extended && !dispatch(s, graph::kEntryIpProtocol, protocol, 34 + at)) appendDataAt(s, 34 + at);
        break;
    }
}

void networkStage(Dissection& s) {
    s.noted[kNetworkStart] = s.list.count;
    switch (s.type) {
    case kEtherTypeIpv4: case kSapPairIpv4: ipv4Stage(s); break;
    case kEtherTypeArp: append(s, kArp); break;
    case kEtherTypeRarp: append(s, kRarp); break;
    default:
        // Behind a VLAN tag, a type that no one describes still shows its bytes.
        if (s.extended && !dispatch(s, s.sapPair ? graph::kEntryLlcSap : graph::kEntryEthertype, s.type, 14))
            appendDataAt(s, 14);
        break;
    }
}

int pieceSize(uint8_t displayType) {
    switch (displayType & kDisplayTypeBits) {
    case kDisplayNumber: case kDisplayNumberLE: return 4;
    case kDisplayDotted: return 6;
    case kDisplayHex: case kDisplayHexReversed: case kDisplayHexChars2: return 8;
    case kDisplayBits: return 1;
    case kDisplayChars: case kDisplayText: return 32;
    default: return 0;
    }
}

// Cuts the record at index into pieces of its display size, unless the copies would make
// the list reach kCutLimit; returns the index of its last piece.
int cutIntoPieces(Dissection& s, int index) {
    FieldRecord& record = s.list.records[index];
    const int piece = pieceSize(record.displayType);
    const int length = record.byteLength;
    if (piece == 0 || length <= piece) return index;
    const int further = (length + piece - 1) / piece - 1;
    const int rest = length % piece;
    record.byteLength = static_cast<uint8_t>(piece);
    if (s.list.count + further >= kCutLimit) return index;

    std::memmove(&s.list.records[index + 1 + further], &s.list.records[index + 1],
                 (s.list.count - index - 1) * sizeof(FieldRecord));
    for (int k = 1; k <= further; ++k) {
        s.list.records[index + k] = s.list.records[index];
        s.list.records[index + k].frameOffset = moved(s.list.records[index].frameOffset, k * piece);
    }
    if (rest != 0) s.list.records[index + further].byteLength = static_cast<uint8_t>(rest);
    s.list.count = static_cast<uint16_t>(s.list.count + further);
    // Pieces of a link-stage record stay in the link stage.
    if (index < s.noted[kNetworkStart]) s.noted[kNetworkStart] += further;
    return index + further;
}

void finalPass(Dissection& s) {
    for (int i = 0; i < s.list.count; ++i) {
        if (s.shift != 0 && i >= s.noted[kNetworkStart]) s.list.records[i].frameOffset = moved(s.list.records[i].frameOffset, s.shift);
        i = cutIntoPieces(s, i);
        FieldRecord& record = s.list.records[i];
        if (record.recordKind == kKindPayload) record.visibility = 0;
        // A separator takes the place of the field that follows it; the last record of
        // the list has none to follow and keeps its own offset.
        if (record.displayType == kDisplaySeparator && i + 1 < s.list.count) {
            record.frameOffset = s.list.records[i + 1].frameOffset;
            // A capture without a MAC header can move its network header back (raw IP
            // starts at the frame's first byte): its separators take the place the
            // following record will have, or a banner would lie past a short frame.
            if (s.finalSeparators && s.shift != 0 && i + 1 >= s.noted[kNetworkStart])
                record.frameOffset = moved(record.frameOffset, s.shift);
        }
    }
    if (s.list.count == 0) return;
    // Only the data behind the last header is shown, and only when the host asks for it.
    FieldRecord& last = s.list.records[s.list.count - 1];
    if (last.recordKind == kKindPayload)
        last.visibility = (s.list.options & OptionWord::payload) ? kShownPayload : 0;
}

}  // namespace

bool describesLinkType(const DataFiles& data, int linkType) {
    return linkType == kLinkTypeEthernet ||
           (linkType >= 0 && hasParseGraphEntry(data.graph, graph::kEntryLinkType, static_cast<uint32_t>(linkType)));
}

int dissectFrame(FieldList& list, FrameView frame, int linkType) {
    clearFieldList(list);
    if (!list.data || !list.data->descriptionsLoaded) return 0;

    Dissection s(list);
    s.frame = frame;
    s.decodableLength = frame.length;
    s.extended = list.data->graph.states != nullptr;
    s.graph.frame = s.frame;
    s.graph.data = list.data;
    s.graph.visitsLeft = graph::kMaxVisits;
    s.graph.handoffsLeft = graph::kMaxHandoffs;
    if (linkType == kLinkTypeEthernet) {
        const uint16_t appended = append(s, kMacHeader);
        noteAlternatives(s, appended, 4, appended - 4);
        s.type = s.view16(12);
        if (appended != 0) linkStage(s);
        networkStage(s);
    } else {
        s.finalSeparators = true;
        // No MAC header: the graph's entry for the link type reads the capture's own
        // link header (if it has one) from the frame's first byte and hands the network
        // header behind it to the fixed rules.
        const GraphResult result = runGraph(s, graph::kEntryLinkType, static_cast<uint32_t>(linkType), 0, viewEnd(s));
        if (result.entered) afterGraph(s, result);
        else appendDataAt(s, 0);
    }
    finalPass(s);
    return std::min<int>(s.decodableLength, frame.length);
}

}  // namespace netsift
