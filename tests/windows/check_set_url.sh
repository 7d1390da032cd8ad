#!/usr/bin/env bash
# check_set_url.sh BIN: setURL under wine64 with an ".html" association whose open
# command is the recording program; checks the command line the "browser" received for
# every page, the error line when the program is missing, and a missing association.
set -euo pipefail
source "$(dirname "$0")/wine_env.sh"
bin=$1
fail() { echo "check_set_url: $*" >&2; exit 1; }
recorded=${bin}/recorded-command.txt
class=netsift.testpage

# The stored command, mixed case and with switches and a placeholder behind ".EXE":
# the launcher lower-cases it, cuts it after the first ".exe" and gives the quote back.
recorder=$(windows_path "${bin}")\\Record-Command.EXE
expected_program=\"$(tr 'A-Z' 'a-z' <<<"${recorder}")\"

reg() { run_wine 120 reg "$@" >/dev/null 2>&1 || fail "reg $* failed"; }
reg add 'HKCR\.html' /ve /d "${class}" /f
reg add "HKCR\\${class}\\shell\\open\\command" /ve /d "\"${recorder}\" -nohome \"%1\"" /f

# page_command PAGE: the command line the recorder received for setURL(PAGE).
page_command() {
  rm -f "${recorded}"
  local out
  out=$(cd "${bin}" && run_wine 120 ./set-url-probe.exe "$1" | tr -d '\r') || fail "set-url-probe $1 failed"
  [ "${out}" = $'\nsetURL=1' ] || fail "setURL($1) did not start the program: ${out}"
  # Waits for the file to appear; the limit only stops a program that never writes it.
  for _ in $(seq 3000); do
    [ -f "${recorded}" ] && break
    sleep 0.1
  done
  [ -f "${recorded}" ] || fail "setURL($1): the program started but recorded nothing within 300 s"
  cat "${recorded}"
}

for page in 1 2 0 3 -1; do
  address=$(cd "${bin}" && run_wine 120 ./set-url-probe.exe address "${page}" | tr -d '\r')
  line=$(page_command "${page}")
  [ "${line}" = "${expected_program} ${address}" ] || fail "setURL(${page}) started: ${line}
expected: ${expected_program} ${address}"
done

# A REG_EXPAND_SZ command is expanded from the caller's environment before it is cut.
export NETSIFT_RECORDER_FOLDER=$(windows_path "${bin}")
reg add "HKCR\\${class}\\shell\\open\\command" /ve /t REG_EXPAND_SZ /d '%NETSIFT_RECORDER_FOLDER%\RECORD-COMMAND.EXE %1' /f
line=$(page_command 2)
[ "${line}" = "$(tr 'A-Z' 'a-z' <<<"${NETSIFT_RECORDER_FOLDER}")\\record-command.exe $(cd "${bin}" && run_wine 120 ./set-url-probe.exe address 2 | tr -d '\r')" ] \
  || fail "REG_EXPAND_SZ command started: ${line}"

# A program that cannot be started: result 0 and the error line with the system's code
# (2, file not found).
reg add "HKCR\\${class}\\shell\\open\\command" /ve /d "$(windows_path "${bin}")\\no-such-browser.exe" /f
out=$(cd "${bin}" && run_wine 120 ./set-url-probe.exe 1 | tr -d '\r') || fail "set-url-probe failed"
[ "${out}" = $'\nCreate process error 2\nsetURL=0' ] || fail "missing program: ${out}"

# No association at all: result 0 and nothing printed by the launcher.
reg delete 'HKCR\.html' /f
out=$(cd "${bin}" && run_wine 120 ./set-url-probe.exe 1 | tr -d '\r') || fail "set-url-probe failed"
[ "${out}" = $'\nsetURL=0' ] || fail "no .html key: ${out}"
echo "check_set_url: every page opened through the association; errors as expected"
