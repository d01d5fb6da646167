#!/usr/bin/env bash
# Runs one GUI test process on a virtual X server of its own. Tests that share a
# display steal each other's keyboard focus and drag-and-drop selection, so each
# process gets a private Xvfb; -displayfd lets the server pick a free display
# number without the races of probing for one.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"   # no Xvfb: the GUI tests skip themselves (fail on a CI run)
fi

# Ends the server and reaps it, in bounded time. A server can miss a SIGTERM:
# one that lands after it last looked for a pending termination and before it
# sleeps in its poll - as it goes back to wait when its last client, the test,
# has just left - only sets a flag, and the server sleeps on until its next
# timer (the screen saver's, ten minutes), keeping a plain `wait` and the test
# runner waiting with it. Another SIGTERM wakes it, so one goes every half
# second; a server still there after the grace period gets SIGKILL.
readonly kResendTicks=10   # 0.05 s each: a fresh SIGTERM every half second
readonly kGraceTicks=100   # five seconds, where a server that heard usually takes milliseconds
stop_server() {
  local tick=0
  kill -TERM "$server" 2>/dev/null
  # The shell reaps its children as they end: the pid is ours until kill -0 fails.
  while kill -0 "$server" 2>/dev/null; do
    if [ $tick -ge $kGraceTicks ]; then
      kill -KILL "$server" 2>/dev/null
      break
    fi
    sleep 0.05
    tick=$((tick + 1))
    [ $((tick % kResendTicks)) -eq 0 ] && kill -TERM "$server" 2>/dev/null
  done
  wait "$server" 2>/dev/null
}

dir=$(mktemp -d "${TMPDIR:-/tmp}/tellumo-x.XXXXXX") || exit 1
mkfifo "$dir/display" || { rm -rf "$dir"; exit 1; }
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" \
  >"$dir/log" 2>&1 &
server=$!
number=""
# A server that cannot start closes the pipe (an empty read); one that
# neither starts nor fails in a minute is given up too.
read -r -t 60 number <"$dir/display"
if [ -z "$number" ]; then
  echo "own_display.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  stop_server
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
stop_server
rm -rf "$dir"
exit $status
