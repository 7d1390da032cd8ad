#!/usr/bin/env bash
# check_exports.sh OBJDUMP DLL: the DLL's export table is exactly the four fixed exports
# at their ordinals (base 100) and the session calls by name after them, and the DLL
# needs no runtime DLL beside it.
set -euo pipefail
objdump=$1 dll=$2
fail() { echo "check_exports: ${dll}: $*" >&2; exit 1; }

headers=$("${objdump}" -p "${dll}") || fail "objdump cannot read it"

grep -qE '^Characteristics' <<<"${headers}" || fail "no PE header"
grep -qE '^[[:space:]]+DLL$' <<<"${headers}" || fail "not marked as a DLL"
grep -qE '^Name[[:space:]]+[0-9a-f]+ NETSIFT\.DLL$' <<<"${headers}" || fail "export directory does not name NETSIFT.DLL"

base=$(awk '/^Ordinal Base/ { print $3 }' <<<"${headers}")
[ "${base}" = 100 ] || fail "ordinal base is '${base}', not 100"

addresses=$(awk '/^Export Address Table -- Ordinal Base/ { on = 1; next } on && /^$/ { exit } on' <<<"${headers}")
[ "$(grep -c 'Export RVA' <<<"${addresses}")" = 9 ] || fail "export address table is not 9 entries: ${addresses}"

# "[   2] ?globalVarsDestroy@@YGHXZ" lists name slot 2 at ordinal base + 2.
exports=$(awk -v base="${base}" '
  /^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
  on && /^$/ { exit }
  on { gsub(/[][]/, " "); print base + $1, $2 }' <<<"${headers}" | sort)
expected='100 setURL
101 decodePacket
102 ?globalVarsDestroy@@YGHXZ
103 ?globalVarsInit@@YGHXZ
104 netsift_open
105 netsift_decode
106 netsift_decode_link
107 netsift_close
108 netsift_version'
[ "${exports}" = "${expected}" ] || fail "exports differ; found:
${exports}
expected:
${expected}"

# Linked statically: only DLLs every Windows has.
runtime=$(awk '/DLL Name:/ { print $3 }' <<<"${headers}" | grep -iE '^lib|pthread|stdc\+\+|gcc' || true)
[ -z "${runtime}" ] || fail "needs runtime DLLs beside it: ${runtime}"
echo "check_exports: ${dll}: base 100, the 4 fixed exports and 5 session calls as expected"
