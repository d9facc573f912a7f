#!/usr/bin/env bash
# x-server.sh [-s "Xvfb options"] command...
# Runs the command on an Xvfb of its own. Xvfb chooses a free display itself (-displayfd), so any
# number of these may start at once, from one build tree or several; xvfb-run -a could hand two
# of them the same display.
set -uo pipefail
options="-screen 0 1280x1024x24 -nolisten tcp"
if [ "${1-}" = "-s" ]; then
    options=$2
    shift 2
fi
state=$(mktemp -d "${TMPDIR:-/tmp}/x-server.XXXXXX")
# shellcheck disable=SC2086 # the options are a list of words
Xvfb -displayfd 3 $options 3>"$state/display" 2>"$state/log" &
xvfb=$!
child=
cleanup() {
    [ -n "$child" ] && kill "$child" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

for _ in $(seq 1 200); do
    [ -s "$state/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
display=$(head -n1 "$state/display" 2>/dev/null)
if [ -z "$display" ]; then
    echo "x-server.sh: Xvfb did not start:" >&2
    cat "$state/log" >&2
    exit 1
fi

# In the background, so that a signal from CTest's time limit reaches the traps above.
DISPLAY=:$display "$@" &
child=$!
wait "$child"
status=$?
child=
exit $status
