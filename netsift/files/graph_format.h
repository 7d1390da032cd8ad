// The parse-graph section of PROTOCOL.PTC: its bytes, shared by the library's loader and
// by netsift-data, which writes and dumps it.
//
// The section follows the last template, where the fixed loader stops reading, so a
// loader that does not know it never sees it. It loads into a store of its own
// (kStoreBytes), so the graph takes no room from the descriptions. All integers are
// little-endian; nothing is scrambled.
//
//   header    20 bytes: the 8-byte mark "NSGRAPH1", u16 version (3), u16 state count,
//             u16 edge count, u16 entry count, u16 template count, u16 record count
//   states    stateCount records of kGraphStateBytes (layout below)
//   edges     edgeCount records of 6 bytes: u32 selector value, u16 next state
//   entries   entryCount records of 8 bytes: u8 entry point, u8 entry flags, u32 key, u16 state
//   templates templateCount records of 4 bytes: u16 record count, u16 first record; the
//             templates numbered kTemplateCount, kTemplateCount + 1, ... in order
//   records   recordCount 26-byte field records, as the fixed templates hold them
//
// A state's edges are edges[firstEdge .. firstEdge + edgeCount), in ascending value order.
// The fixed table holds the 433 templates its format counts; the graph's own templates
// are numbered on from there, and only graph states append them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/field_record.h"

namespace netsift::graph {

inline constexpr char kSectionMark[8] = {'N', 'S', 'G', 'R', 'A', 'P', 'H', '1'};
// 1 had 6-byte expressions without a mask; 2 had no templates of its own
inline constexpr uint16_t kSectionVersion = 3;
inline constexpr unsigned kSectionHeaderBytes = 20;
inline constexpr unsigned kEdgeBytes = 6;
inline constexpr unsigned kEntryBytes = 8;
inline constexpr unsigned kTemplateSlotBytes = 4;
inline constexpr unsigned kRecordBytes = 26;

// Limits that both sides enforce: the compiler rejects more, the loader ignores a
// section that has more.
inline constexpr unsigned kMaxStates = 2048;
inline constexpr unsigned kMaxEdges = 8192;
inline constexpr unsigned kMaxEntries = 1024;
// Template numbers the graph may define run from the fixed table's count to this one.
inline constexpr unsigned kMaxTemplateNumber = 1023;
inline constexpr unsigned kMaxGraphTemplates = kMaxTemplateNumber + 1 - kTemplateCount;
inline constexpr unsigned kMaxRecordsPerTemplate = 255;  // a template entry counts its records in a byte
static_assert(kRecordBytes == sizeof(FieldRecord));
// The section loads into a store of its own, beside the description store: everything
// after its header must fit (the limits above allow more in theory).
inline constexpr std::size_t kStoreBytes = 200000;

inline constexpr uint16_t kNoState = 0xFFFF;     // "stop" where a state number goes
inline constexpr uint16_t kNoTemplate = 0xFFFF;

// Where the fixed rules hand over to the graph.
enum EntryPoint : uint8_t {
    kEntryEthertype = 1,    // an EtherType (Ethernet II, SNAP, MAC in LLC) no rule names
    kEntryLlcSap = 2,       // a DSAP/SSAP pair no rule names
    kEntryIpProtocol = 3,   // an IPv4 protocol number no rule names
    kEntryIcmpType = 4,     // an ICMP type no rule names
    kEntryTcpPort = 5,      // destination port, then source port, of a TCP segment
    kEntryUdpPort = 6,      // the same for a UDP datagram
    kEntryIpv4Options = 7,  // the IPv4 options after the first (key 0)
    kEntryTcpOptions = 8,   // the TCP options after the first (key 0; key 1: the first one's length is bad)
    kEntryIpv4Stamps = 9,   // the entries of a first Timestamp option, keyed by its flag
    kEntryIpv4FirstOption = 10,  // what follows the fixed lines of a first IPv4 option, keyed by its type
    kEntryTcpFirstOption = 11,   // the same for a first TCP option, keyed by its kind
    kEntryLinkType = 12,    // the start of a frame of a capture whose link type is not Ethernet, keyed by it
};
inline constexpr uint8_t kLastEntryPoint = 12;

// Entry flags. A wildcard entry (its key is 0) is tried at its point only once every key
// the fixed rules hand over found no entry, and is taken only when its state's selector
// has an `on` line for the frame's value: a guess that must be confirmed by the bytes (a
// TLS record on a port nobody registered).
inline constexpr uint8_t kEntryWildcard = 0x01;

// What a state hands back to the fixed rules.
enum Handoff : uint8_t {
    kHandoffNone = 0,
    kHandoffEthertype = 1,   // the selector is an EtherType of a header at the position
    kHandoffIpProtocol = 2,  // the selector is an IP protocol number of a header there
};
inline constexpr uint8_t kLastHandoff = 2;

// An expression: width 1 to 4 reads that many big-endian bytes at position + at, ANDed
// with the mask when it is not 0, and gives value × scale + add; kExprConstant gives add;
// kExprRest gives the bytes left before the current bound; kExprAbsent is no expression.
// The measuring kinds read a structure at position + at and give its size × scale + add,
// or 0 when it does not end before the bound (a 0 read from the frame makes an advance bad).
inline constexpr uint8_t kExprAbsent = 0;
inline constexpr uint8_t kExprConstant = 0x80;
inline constexpr uint8_t kExprRest = 0x81;
inline constexpr uint8_t kExprName = 0x82;       // a DNS-encoded name in place: labels, then 0 or a pointer
inline constexpr uint8_t kExprBerHeader = 0x83;  // a BER identifier byte and its length bytes
inline constexpr uint8_t kExprBerSize = 0x84;    // a whole BER element: header and content
inline constexpr uint8_t kExprLine = 0x85;       // a text line up to and including its LF
inline constexpr uint8_t kExprLineText = 0x86;   // the same line without its LF and a CR before it
inline constexpr uint8_t kExprAs2Path = 0x87;    // a BGP AS path of 2-byte AS numbers that fills the bytes to the bound
inline constexpr uint8_t kLastExprKind = 0x87;
inline constexpr unsigned kExprBytes = 8;  // u8 width or kind, i8 at, u16 scale, i16 add, u16 mask

// A selector of this width is the state's mask itself: a value the state stands for (the
// EtherType a link header's family or version means), not one read from the frame.
inline constexpr uint8_t kSelectConstant = 0x80;

// State flags.
inline constexpr uint8_t kFlagSelectSaved = 0x01;  // the selector is the saved value
inline constexpr uint8_t kFlagSave = 0x02;         // the selector is saved for a later state
inline constexpr uint8_t kFlagList = 0x04;         // a list element: ends the list at its bound
inline constexpr uint8_t kFlagMark = 0x08;         // the position starts the message names point into
// Template memory, for formats whose templates describe later records of the same message
// by (type, length) pairs (flow export): a state keeps a template under its selector, the
// states of its field specifiers add each one, and a later state recalls it by ID.
inline constexpr uint8_t kFlagKeepTemplate = 0x10;  // the selector is the ID of a template that starts here
inline constexpr uint8_t kFlagKeepField = 0x20;     // a field specifier: u16 type, u16 length at the position
inline constexpr uint8_t kFlagRecall = 0x40;        // records of the kept template the selector names, shown
                                                    // by the state's template of prototypes
inline constexpr unsigned kMaxKeptTemplates = 32;   // per frame
// Per frame, all kept templates together: a walk of kMaxVisits states that visits each
// field specifier once or twice keeps no more in practice.
inline constexpr unsigned kMaxKeptFields = 128;
inline constexpr uint16_t kVariableLength = 0xFFFF; // a field whose length precedes it: 1 byte, or 255 and 2

// State record, kGraphStateBytes bytes.
inline constexpr unsigned kStateTemplate = 0;     // u16
inline constexpr unsigned kStateFlags = 2;        // u8
inline constexpr unsigned kStateHandoff = 3;      // u8
inline constexpr unsigned kStateSelectWidth = 4;  // u8: 0 (no selector), 1, 2, 4 or kSelectConstant
inline constexpr unsigned kStateSelectAt = 5;     // i8
inline constexpr unsigned kStateSelectShift = 6;  // u8, 0-31
inline constexpr unsigned kStateNeed = 7;         // u8: bytes a list element needs before the bound
inline constexpr unsigned kStateSelectMask = 8;   // u32
inline constexpr unsigned kStateFirstEdge = 12;   // u16
inline constexpr unsigned kStateEdgeCount = 14;   // u16
inline constexpr unsigned kStateNext = 16;        // u16: default next state
inline constexpr unsigned kStateListEnd = 18;     // u16: next state once the list is done
inline constexpr unsigned kStateBad = 20;         // u16: next state when the advance is bad
inline constexpr unsigned kStateLength = 22;      // expr: byteLength of the template's last record
inline constexpr unsigned kStateEnter = 30;       // expr: a new bound, position + value
inline constexpr unsigned kStateAdvance = 38;     // expr: how far the position moves
inline constexpr unsigned kStateDecodable = 46;   // expr: the decodable end, position + value
inline constexpr unsigned kStateMinimum = 54;     // u8: an advance or enter read from the frame below it is bad
inline constexpr unsigned kGraphStateBytes = 56;  // byte 55 is 0

// Bounds of one frame's walk in the library.
inline constexpr unsigned kMaxVisits = 256;       // states a frame may visit in all
inline constexpr unsigned kMaxDepth = 6;          // nested bounds
inline constexpr unsigned kMaxHandoffs = 8;       // returns to the fixed rules

}  // namespace netsift::graph
