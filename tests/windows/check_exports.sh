#!/usr/bin/env bash
# check_exports.sh OBJDUMP DLL: the DLL's export table is exactly the four exports at
# their fixed ordinals (base 100), and the DLL needs no runtime DLL beside it.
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
[ "$(grep -c 'Export RVA' <<<"${addresses}")" = 4 ] || fail "export address table is not 4 entries: ${addresses}"

# "[   2] ?globalVarsDestroy@@YGHXZ" lists name slot 2 at ordinal base + 2.
exports=$(awk -v base="${base}" '
  /^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
  on && /^$/ { exit }
  on { gsub(/[][]/, " "); print base + $1, $2 }' <<<"${headers}" | sort)
expected='100 setURL
101 decodePacket
102 ?globalVarsDestroy@@YGHXZ
103 ?globalVarsInit@@YGHXZ'
[ "${exports}" = "${expected}" ] || fail "exports differ; found:
${exports}
expected:
${expected}"

# Linked statically: only DLLs every Windows has.
runtime=$(awk '/DLL Name:/ { print $3 }' <<<"${headers}" | grep -iE '^lib|pthread|stdc\+\+|gcc' || true)
[ -z "${runtime}" ] || fail "needs runtime DLLs beside it: ${runtime}"
echo "check_exports: ${dll}: base 100, 4 exports as expected"
