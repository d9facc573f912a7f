#!/bin/bash
# silent-bus-dialog.sh PROGRAM
# On an X server (x-server.sh): the login dialog shows within 20 s (a wait on the bus would take
# 25 s or for ever) under each form of a session bus that takes connections and never answers:
# the one DBUS_SESSION_BUS_ADDRESS announces, the unannounced one in $XDG_RUNTIME_DIR/bus (where
# both D-Bus libraries look), and, without XDG_RUNTIME_DIR, the one in the cache folder (where
# GLib's looks). Every part of Qt that asks the bus at the first window is brought in: the
# accessibility bridge, the input method's plugin, the platform theme's portal.
set -uo pipefail
program=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/silent-bus.XXXXXX")
listener=
shown=
cleanup() {
    [ -n "$shown" ] && kill "$shown" 2>/dev/null
    [ -n "$listener" ] && kill "$listener" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT

# Takes connections into its backlog and never reads them.
silent_bus() {
    /usr/bin/python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(64)
print("ready", flush=True)
time.sleep(3600)' "$1" >"$root/listener.log" 2>&1 &
    listener=$!
    until grep -q ready "$root/listener.log" 2>/dev/null; do sleep 0.05; done
}

dialog_shows() { # form, then the environment to run with
    local form=$1
    shift
    env "$@" QT_IM_MODULE=ibus QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        QT_QPA_PLATFORMTHEME=xdgdesktopportal QUORVEL_LOGIN_HOST=127.0.0.1:9 \
        "$program" >"$root/program.log" 2>&1 &
    shown=$!
    local start=$SECONDS
    until xwininfo -root -tree | grep -q ' 609x278+'; do
        if [ $((SECONDS - start)) -gt 20 ] || ! kill -0 "$shown" 2>/dev/null; then
            echo "FAIL: no login dialog within 20 s with $form; the windows:" >&2
            xwininfo -root -tree | grep -F '"' >&2
            cat "$root/program.log" >&2
            # Not left behind for the next form, or after the test.
            kill "$shown" 2>/dev/null
            wait "$shown" 2>/dev/null
            shown=
            return 1
        fi
        sleep 0.1
    done
    echo "PASS: the login dialog shows with $form ($((SECONDS - start)) s)"
    kill "$shown"
    wait "$shown" 2>/dev/null
    shown=
    until ! xwininfo -root -tree | grep -q ' 609x278+'; do sleep 0.1; done
}

status=0
mkdir -m 700 "$root/run" "$root/home" "$root/home/.cache"
base=(HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_HOME="$root/home/.local/share")

silent_bus "$root/announced"
dialog_shows "the announced bus silent" "${base[@]}" XDG_RUNTIME_DIR="$root/run" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$root/announced" || status=1
kill "$listener"

silent_bus "$root/run/bus"
dialog_shows "\$XDG_RUNTIME_DIR/bus silent, no address announced" -u DBUS_SESSION_BUS_ADDRESS \
    "${base[@]}" XDG_RUNTIME_DIR="$root/run" || status=1
kill "$listener"
rm -f "$root/run/bus"

silent_bus "$root/home/.cache/bus"
dialog_shows "the cache folder's bus silent, no address or runtime folder" \
    -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME "${base[@]}" || status=1

exit $status
