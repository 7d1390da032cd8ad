#!/usr/bin/env bash
# check_imports.sh OBJDUMP EXE: the program binds to NETSIFT.DLL through its import
# table, importing exactly decodePacket by ordinal 101 and no name, and needs no
# runtime DLL beside it.
set -euo pipefail
objdump=$1 exe=$2
fail() { echo "check_imports: ${exe}: $*" >&2; exit 1; }

headers=$("${objdump}" -p "${exe}") || fail "objdump cannot read it"

# Entries of NETSIFT.DLL's block: "<thunk> <hint or ordinal> <name or <none>>". The
# thunk is the authority: its top bit marks an import by ordinal, its low bits the
# ordinal (objdump prints the middle column differently for 32 and 64 bits).
entries=$(awk '
  /DLL Name:/ { on = ($3 == "NETSIFT.DLL"); next }
  on && /vma:/ { next }
  on && /^$/ { on = 0 }
  on { print $1, $3 }' <<<"${headers}")
[ -n "${entries}" ] || fail "imports nothing from NETSIFT.DLL"
case "${entries}" in
  "80000065 <none>" | "8000000000000065 <none>") ;;
  *) fail "imports from NETSIFT.DLL are not exactly ordinal 101 without a name:
${entries}" ;;
esac

runtime=$(awk '/DLL Name:/ { print $3 }' <<<"${headers}" | grep -iE '^lib|pthread|stdc\+\+|gcc' || true)
[ -z "${runtime}" ] || fail "needs runtime DLLs beside it: ${runtime}"
echo "check_imports: ${exe}: decodePacket by ordinal 101 from NETSIFT.DLL"
