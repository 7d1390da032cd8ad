// Renderings added for the headers the parse graph describes: IPv6 addresses (display
// type 31), NTP times (display types 33 and 34), numbers written as text (35), bit fields that cross byte boundaries
// (record kind 16) and the fragment offset counted in bytes (record kind 15).
#pragma once

#include "render/field_call.h"

#include <optional>

namespace netsift {

// The 16 bytes as RFC 5952 text: lower-case groups without leading zeros, the longest
// run of two or more zero groups (the first of equal runs) as "::", and an IPv4-mapped
// address with its last 32 bits dotted.
void renderIpv6Address(LineText& text, const FieldBytes& bytes);

// Display type 33: an 8-byte NTP timestamp (seconds since 1900-01-01 00:00 UTC, then a
// 32-bit fraction) as "2026-12-14 03:22:21.123456789 UTC", the fraction truncated to
// nanoseconds; era 0 only (a count past 2036-02-07 wraps to 1900). All zero bytes are
// "0 (not set)"; a field of another length shows its bytes.
void renderNtpTimestamp(FieldCall& call);

// Display type 34: NTP's short times. 4 bytes: unsigned 16.16 fixed-point seconds (root
// delay, root dispersion); 2 bytes: 8.8 (the 1/256 s timers of spanning tree BPDUs);
// both rounded to microseconds, as "0.015625 s". 1 byte: a signed power of two seconds
// (poll interval, precision) as "-20 (0.000000954 s)". Other lengths show their bytes.
void renderNtpShort(FieldCall& call);

// The bits bitRange selects from the field's first four bytes read big-endian (first bit
// in the high nibble, 0 = most significant; count in the low nibble, 0 = to the field's
// end), in decimal, or as 0x and hex digits with display type 3. A named record is named by that value (a one-byte key up to 8 bits,
// else two bytes), not by its bytes.
void renderBitField(FieldCall& call);

// A DNS-encoded name at the record's offset, its pointers counted from the start of its
// message (the record's name distance back): "www.example.org", "<Root>"; where the name
// cannot go on, "<loop>", "<cut>", "<long>" or "<label type 40>" ends it.
void renderDnsName(FieldCall& call);

// Display type 35: the number the field's leading ASCII digits spell (after one optional
// "<"), at most five digits and 65535; none when the field does not start that way.
std::optional<uint16_t> decimalTextValue(const FieldBytes& bytes);

// Display type 35 as a field of its own: that number in decimal, or the bytes escaped
// when they hold none. Its parts are named through bit fields (record kind 16).
void renderDecimalText(FieldCall& call);

// The 13-bit fragment offset of the field's first two bytes in bytes: "1480 bytes".
void renderFragmentBytes(FieldCall& call);

}  // namespace netsift
