// Renderings added for the headers the parse graph describes: IPv6 addresses (display
// type 31), bit fields that cross byte boundaries (record kind 16) and the fragment
// offset counted in bytes (record kind 15).
#pragma once

#include "render/field_call.h"

namespace netsift {

// The 16 bytes as RFC 5952 text: lower-case groups without leading zeros, the longest
// run of two or more zero groups (the first of equal runs) as "::", and an IPv4-mapped
// address with its last 32 bits dotted.
void renderIpv6Address(LineText& text, const FieldBytes& bytes);

// The bits bitRange selects from the field's first four bytes read big-endian (first bit
// in the high nibble, 0 = most significant; count in the low nibble, 0 = to the field's
// end), in decimal, or as 0x and hex digits with display type 3. A named record is named by that value (a one-byte key up to 8 bits,
// else two bytes), not by its bytes.
void renderBitField(FieldCall& call);

// A DNS-encoded name at the record's offset, its pointers counted from the start of its
// message (the record's name distance back): "www.example.org", "<Root>"; where the name
// cannot go on, "<loop>", "<cut>", "<long>" or "<label type 40>" ends it.
void renderDnsName(FieldCall& call);

// The 13-bit fragment offset of the field's first two bytes in bytes: "1480 bytes".
void renderFragmentBytes(FieldCall& call);

}  // namespace netsift
