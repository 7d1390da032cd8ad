#!/usr/bin/env bash
# compare_siftshow.sh NATIVE_BIN WINDOWS_BIN WORK: SIFTSHOW.EXE under wine64 prints
# what the native siftshow prints (line endings aside), with the data files beside the
# programs and with none at all.
set -euo pipefail
source "$(dirname "$0")/wine_env.sh"
native_bin=$1 windows_bin=$2 work=$3
fail() { echo "compare_siftshow: $*" >&2; exit 1; }
[ -x "${native_bin}/siftshow" ] || fail "no native siftshow in ${native_bin}: build the native flavour first"
[ -f "${windows_bin}/SIFTSHOW.EXE" ] && [ -f "${windows_bin}/NETSIFT.DLL" ] || fail "no SIFTSHOW.EXE and NETSIFT.DLL in ${windows_bin}"

# run_both NATIVE_DIR WINDOWS_DIR NAME: each program started in its folder (where the
# library reads its data files from), standard output kept, exit codes checked.
run_both() {
  local native_dir=$1 windows_dir=$2 name=$3 status
  status=0
  (cd "${native_dir}" && timeout 60 "${native_bin}/siftshow" </dev/null >"${work}/${name}.native" 2>/dev/null) || status=$?
  [ "${status}" = 0 ] || fail "${name}: native siftshow ended with ${status}"
  (cd "${windows_dir}" && run_wine 120 ./SIFTSHOW.EXE >"${work}/${name}.wine.crlf" 2>/dev/null) || status=$?
  [ "${status}" = 0 ] || fail "${name}: SIFTSHOW.EXE ended with ${status}"
  tr -d '\r' <"${work}/${name}.wine.crlf" >"${work}/${name}.wine"
  grep -q $'\r' "${work}/${name}.wine.crlf" || fail "${name}: SIFTSHOW.EXE wrote no Windows line endings"
  diff -u "${work}/${name}.native" "${work}/${name}.wine" || fail "${name}: outputs differ"
  head -n 1 "${work}/${name}.wine" | grep -q '^SIFTSHOW Utility V1.0; ' || fail "${name}: no banner"
}

# The same data files beside both programs, or a difference in them would go unseen.
for file in PROTOCOL.PTC SYSTEM.BIN; do
  if [ -f "${native_bin}/${file}" ]; then
    cmp -s "${native_bin}/${file}" "${windows_bin}/${file}" || fail "${windows_bin}/${file} is missing or differs from the native one"
  fi
done

rm -rf "${work}"
mkdir -p "${work}/native-empty" "${work}/windows-empty"
run_both "${native_bin}" "${windows_bin}" with-data

# Without data files each frame gives two line feeds and one empty line.
cp "${windows_bin}/SIFTSHOW.EXE" "${windows_bin}/NETSIFT.DLL" "${work}/windows-empty/"
run_both "${work}/native-empty" "${work}/windows-empty" without-data
expected="$(head -n 1 "${work}/without-data.native")"$'\n\n\n\n\n\n\n'
[ "$(cat "${work}/without-data.wine"; echo .)" = "${expected}." ] || fail "without data files: not the banner and one empty line per frame"
echo "compare_siftshow: same output natively and under wine64 ($(wc -l <"${work}/with-data.wine") lines with data)"
