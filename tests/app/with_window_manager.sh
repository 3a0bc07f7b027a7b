#!/usr/bin/env bash
# Runs a test program on an X server of its own with a real window manager: Xvfb on a display it
# finds free, openbox managing its windows, and the program on Qt's xcb platform. The server and
# the window manager go when the program ends, whatever its outcome.
# Usage: with_window_manager.sh <program> [arguments...]
set -euo pipefail

for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: scripts/deps.sh installs it" >&2
        exit 1
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/korvelin-wm-XXXXXX")"
server=""
manager=""
cleanup() {
    for pid in $manager $server; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb takes the first free display and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 1 600); do
    [ -s "$work/display" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"

# The window manager keeps its files in the run's folder; the test program waits until it
# manages the screen.
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_CACHE_HOME="$work/home" \
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
manager=$!

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
if [ "$status" -ne 0 ] && [ -s "$work/openbox.log" ]; then
    echo "--- openbox:" >&2
    cat "$work/openbox.log" >&2
fi
exit "$status"
