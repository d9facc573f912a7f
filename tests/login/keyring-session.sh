#!/bin/sh
# keyring-session.sh COMMAND [ARG...]
# Runs COMMAND with a private session bus and a Secret Service of its own, and a home and XDG
# folders in a temporary folder that is removed afterwards. Nothing of the user's own session is
# touched. QUORVEL_KEYRING_MODE says which Secret Service:
#   unlocked   (the default) gnome-keyring, its login keyring unlocked with a throwaway password
#   prompting  gnome-keyring without a login keyring, as on a desktop where none was made yet:
#              keeping a secret asks for a new keyring password, and that prompt is never answered
#   locked     gnome-keyring with a login keyring that holds a key of ours but is locked, as after
#              a desktop login that did not unlock it: unlocking asks for its password, and that
#              prompt is never answered
#   silent     a service that takes the Secret Service's name and never answers a call
# The Secret Service's process id is in QUORVEL_KEYRING_PID.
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
here=$(cd "$(dirname "$0")" && pwd)
silent_service() {
    "$here/silent-dbus-service.py" "$1" >"$XDG_RUNTIME_DIR/$1.log" 2>&1 &
    echo $!
}
secret_service_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
silent_prompter() {
    prompter=$(silent_service org.gnome.keyring.SystemPrompter)
    until grep -q ready "$XDG_RUNTIME_DIR/org.gnome.keyring.SystemPrompter.log" 2>/dev/null; do
        kill -0 "$prompter" 2>/dev/null || { cat "$XDG_RUNTIME_DIR/org.gnome.keyring.SystemPrompter.log" >&2; exit 1; }
        sleep 0.1
    done
}
prompter=
case "${QUORVEL_KEYRING_MODE:-unlocked}" in
unlocked)
    printf '%s' "throwaway-$$" | gnome-keyring-daemon --foreground --unlock --components=secrets \
        >"$XDG_RUNTIME_DIR/keyring.log" 2>&1 &
    keyring=$! ;;
prompting)
    silent_prompter
    gnome-keyring-daemon --foreground --components=secrets </dev/null >"$XDG_RUNTIME_DIR/keyring.log" 2>&1 &
    keyring=$! ;;
locked)
    # A first daemon makes the login keyring and keeps a key in it; the second finds it locked.
    printf '%s' "throwaway-$$" | gnome-keyring-daemon --foreground --unlock --components=secrets \
        >"$XDG_RUNTIME_DIR/keyring-first.log" 2>&1 &
    keyring=$!
    until secret_service_owned; do sleep 0.1; done
    head -c 32 /dev/urandom | base64 | tr -d '\n' | secret-tool store --label=key xdg:schema \
        org.quorvel.CredentialsKey usage data.dat key locked-away
    kill "$keyring"
    wait "$keyring" 2>/dev/null || true
    while secret_service_owned; do sleep 0.1; done
    silent_prompter
    gnome-keyring-daemon --foreground --components=secrets </dev/null >"$XDG_RUNTIME_DIR/keyring.log" 2>&1 &
    keyring=$! ;;
silent)
    keyring=$(silent_service org.freedesktop.secrets) ;;
*)
    echo "keyring-session.sh: unknown QUORVEL_KEYRING_MODE" >&2
    exit 2 ;;
esac
trap 'kill $keyring $prompter 2>/dev/null || true' EXIT
export QUORVEL_KEYRING_PID=$keyring

tries=0
until secret_service_owned; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$keyring" 2>/dev/null; then
        echo "keyring-session.sh: the Secret Service did not come up" >&2
        cat "$XDG_RUNTIME_DIR"/*.log >&2
        exit 1
    fi
    sleep 0.1
done

status=0
"$@" || status=$?
exit "$status"
