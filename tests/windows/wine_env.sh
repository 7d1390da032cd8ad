# Sourced by the wine tests. Expects NETSIFT_WINE64, NETSIFT_WINESERVER and WINEPREFIX
# (one prefix per build folder). No display: wine then shows no window, and a message
# box returns at once. No debug chatter, and no offer to install extra runtimes.
: "${NETSIFT_WINE64:?}" "${NETSIFT_WINESERVER:?}" "${WINEPREFIX:?}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# run_wine SECONDS PROGRAM ARGS...: never waits on standard input, never hangs.
run_wine() {
  local limit=$1
  shift
  timeout --kill-after=10 "${limit}" "${NETSIFT_WINE64}" "$@" </dev/null
}

# The Windows path of a Unix path (wine's drive Z: is the Unix root).
windows_path() { local p=${1//\//\\}; echo "Z:${p}"; }
