#!/bin/sh
# keyring-session.sh COMMAND [ARG...]
# Runs COMMAND with a private session bus and a Secret Service of its own: gnome-keyring,
# its login keyring unlocked with a throwaway password, and a home and XDG folders in a
# temporary folder that is removed afterwards. Nothing of the user's own session is touched.
set -eu

if [ -z "${QUORVEL_KEYRING_SESSION:-}" ]; then
    root=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-keyring.XXXXXX")
    trap 'rm -rf "$root"' EXIT
    mkdir -m 700 "$root/home" "$root/data" "$root/config" "$root/cache" "$root/run"
    export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
        XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/run"
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
    status=0
    QUORVEL_KEYRING_SESSION=1 dbus-run-session -- "$0" "$@" || status=$?
    exit "$status"
fi

# Inside the private bus.
printf '%s' "throwaway-$$" | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$XDG_RUNTIME_DIR/keyring.log" 2>&1 &
keyring=$!
trap 'kill "$keyring" 2>/dev/null || true' EXIT

tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
        | grep -q 'boolean true'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$keyring" 2>/dev/null; then
        echo "keyring-session.sh: gnome-keyring did not come up" >&2
        cat "$XDG_RUNTIME_DIR/keyring.log" >&2
        exit 1
    fi
    sleep 0.1
done

status=0
"$@" || status=$?
exit "$status"
