#!/usr/bin/env bash
# Runs one GUI test process on a virtual X server of its own. Tests that share a
# display steal each other's keyboard focus and drag-and-drop selection, so each
# process gets a private Xvfb; -displayfd lets the server pick a free display
# number without the races of probing for one.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"   # no Xvfb: the GUI tests skip themselves (fail on a CI run)
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/tellumo-x.XXXXXX") || exit 1
mkfifo "$dir/display" || { rm -rf "$dir"; exit 1; }
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" \
  >"$dir/log" 2>&1 &
server=$!
number=""
read -r number <"$dir/display"
if [ -z "$number" ]; then
  echo "own_display.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  kill "$server" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
export DISPLAY=":$number"
# A test program given more than one test runs each in a process of its own
# (gui_main.cpp); through this script each of them gets a server of its own.
TELLUMO_OWN_DISPLAY="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
export TELLUMO_OWN_DISPLAY
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
