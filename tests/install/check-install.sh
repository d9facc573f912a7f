#!/usr/bin/env bash
# check-install.sh BUILD_DIR, on an X server of its own (tests/support/x-server.sh).
#
# What a user's and an operator's machine get, installed two ways:
# - cmake --install of the build into a scratch prefix: the program's folder, the launcher, the
#   desktop entry, icon, manual page and metadata, and the system's configuration file under the
#   prefix, which the installed program is told of beside itself;
# - the Debian package, built by Debian's tools (packaging/build-deb.sh): lintian, its contents
#   and dependencies, then installed with dpkg into a throwaway root, where the hardening of its
#   binaries and their exported symbols are checked, the launcher is run as an ordinary user
#   (not root: a throwaway user id) with the demo portal as login service, and a purge leaves
#   nothing behind.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
# The throwaway user reads the installed files below it.
chmod 755 "$work"
portal_pid=
quorvel_pid=
cleanup() {
    [ -z "$quorvel_pid" ] || kill -KILL -- "-$quorvel_pid" 2>/dev/null || true
    [ -z "$portal_pid" ] || kill "$portal_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() { # description, command...
    local what=$1; shift
    if "$@" >/dev/null 2>&1; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# --- cmake --install into a prefix ---------------------------------------------------------------

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
app=$prefix/lib/quorvel
check "program in lib/quorvel" test -x "$app/Quorvel"
check "companion library beside it" test -f "$app/libPellwardDLL.so"
check "browser library beside it" test -f "$app/libQuorvelBrowser.so"
check "key store library beside it" test -f "$app/libQuorvelKeyStore.so"
check "program links nothing of the browser engine" \
    sh -c "! readelf -d '$app/Quorvel' | grep -q 'NEEDED.*WebEngine'"
check "login background in Res/" test -f "$app/Res/LoginBG.bmp"
check "error page beside it" test -f "$app/error"
check "program finds the companion library in its folder" \
    sh -c "ldd '$app/Quorvel' | grep -q '=> $app/libPellwardDLL.so'"
check "launcher on PATH" test -x "$prefix/bin/quorvel"
check "launcher starts the program from its folder" \
    grep -q 'cd "$dir" && exec ./Quorvel' "$prefix/bin/quorvel"
# The launcher's own folder logic, run as it would be through a link to it elsewhere on PATH.
ln -s "$prefix/bin/quorvel" "$work/quorvel-link"
check "launcher's folder resolves through a link to it" \
    sh -c "$(grep '^dir=' "$prefix/bin/quorvel"); test -x \"\$dir/Quorvel\"" "$work/quorvel-link"
check "desktop entry" desktop-file-validate "$prefix/share/applications/quorvel.desktop"
check "desktop entry runs the launcher with the icon" \
    sh -c "grep -qx 'Exec=quorvel' '$prefix/share/applications/quorvel.desktop' && grep -qx 'Icon=quorvel' '$prefix/share/applications/quorvel.desktop'"
check "icon in the hicolor theme" test -f "$prefix/share/icons/hicolor/256x256/apps/quorvel.png"
check "manual page" test -f "$prefix/share/man/man1/quorvel.1"
check "AppStream metadata" appstreamcli validate --no-net "$prefix/share/metainfo/com.corvantis.quorvel.metainfo.xml"
check "no demo portal installed" test ! -e "$app/quorvel-demo-portal"
check "system configuration file under the prefix, every key commented out" \
    sh -c "[ \$(grep -cE '^#(login_host|portal_host|ca_file)=' '$prefix/etc/quorvel/quorvel.conf') = 3 ] && ! grep -qE '^[a-z_]+=' '$prefix/etc/quorvel/quorvel.conf'"
check "the installed program knows it is installed, and the prefix's configuration folder" \
    grep -qx "sysconfdir=$prefix/etc" "$app/installation.ini"
check "the build's own program folder has no such file" test ! -e "$build/bin/installation.ini"
echo "portal_host=portal.example" >>"$prefix/etc/quorvel/quorvel.conf"
cmake --install "$build" --prefix "$prefix" >/dev/null
check "installing again keeps the operator's configuration file" \
    grep -qx "portal_host=portal.example" "$prefix/etc/quorvel/quorvel.conf"

# --- The Debian package ----------------------------------------------------------------------------

"$source/packaging/build-deb.sh" "$work/package" >/dev/null
deb=$(ls "$work"/package/quorvel_*.deb)
check "lintian: no error, no warning" lintian --fail-on error,warning "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
# gSOAP's runtime is named for its version: the one of this release that the build linked.
gsoap=$(dpkg-query -W -f='${db:Status-Status} ${Package}\n' 'libgsoap-2.*' 2>/dev/null | awk '$1 == "installed" { print $2; exit }')
for package in libqt6webenginewidgets6 libqt6webenginecore6-bin qt6-qpa-plugins fonts-wqy-zenhei qt6-translations-l10n "${gsoap:-libgsoap}"; do
    check "package depends on $package" grep -q "\b$package\b" <<<"$depends"
done
# The keyring's and the cipher's libraries are loaded at run time, with the key store library,
# and are dependencies all the same: the packages that hold them here, whatever this release
# names them.
for library in libsecret-1.so.0 libsodium.so.23; do
    package=$(dpkg -S "*/$library" 2>/dev/null | head -n 1 | cut -d: -f1)
    check "package depends on ${package:-the package of $library (none found)}" \
        grep -q "\b${package:-(none found)}\b" <<<"$depends"
done
check "package calls no maintainer script" sh -c "! dpkg-deb --ctrl-tarfile '$deb' | tar -t | grep -qE 'post|pre'"
check "the system's configuration file is a conffile" \
    sh -c "dpkg-deb --ctrl-tarfile '$deb' | tar -xO ./conffiles | grep -qx /etc/quorvel/quorvel.conf"
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/quorvel ./usr/lib/quorvel/Quorvel ./usr/lib/quorvel/libPellwardDLL.so \
            ./usr/lib/quorvel/libQuorvelBrowser.so ./usr/lib/quorvel/libQuorvelKeyStore.so \
            ./usr/lib/quorvel/Res/LoginBG.bmp ./usr/lib/quorvel/Res/LoginBG@2x.bmp ./usr/lib/quorvel/error \
            ./usr/lib/quorvel/installation.ini ./etc/quorvel/quorvel.conf \
            ./usr/share/applications/quorvel.desktop ./usr/share/icons/hicolor/256x256/apps/quorvel.png \
            ./usr/share/man/man1/quorvel.1.gz ./usr/share/metainfo/com.corvantis.quorvel.metainfo.xml \
            ./usr/share/doc/quorvel/copyright ./usr/share/doc/quorvel/changelog.Debian.gz; do
    check "package holds $file" grep -q " $file\$" <<<"$contents"
done
check "nothing named data.dat in the package" eval "! grep -q 'data\.dat' <<<\"\$contents\""

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# This machine has the dependencies; the root's own package database does not.
dpkg --root="$root" --force-depends --log=/dev/null -i "$deb" >/dev/null 2>&1
app=$root/usr/lib/quorvel
check "package installs into a throwaway root" test -x "$app/Quorvel"
check "metadata names the desktop entry" \
    sh -c "grep -q '<launchable type=\"desktop-id\">quorvel.desktop</launchable>' '$root/usr/share/metainfo/com.corvantis.quorvel.metainfo.xml' && test -f '$root/usr/share/applications/quorvel.desktop'"
check "AppStream metadata of the package" appstreamcli validate --no-net "$root/usr/share/metainfo/com.corvantis.quorvel.metainfo.xml"

# Hardening, as hardening-check sees it with no option: every check passes but control-flow
# protection, which it reads from the program's or library's GNU property note. The linker writes
# that note only when every object linked carries it, and the C library's start files of Debian 12
# and 13 (crt1.o, crti.o, crtn.o) do not: no program of the system has it (/usr/bin/ls neither).
# That our code is built for it shows at its entry points, which begin with endbr64.
starts_with_endbr() { # file, symbol
    local address
    address=$(nm -D --defined-only "$1" | awk -v s="$2" '$3 == s { print $1; exit }')
    [ -n "$address" ] || return 1
    objdump -d --start-address="0x$address" --stop-address="$((0x$address + 4))" "$1" | grep -q endbr64
}
hardened() { # file: every check of hardening-check but control-flow protection passes
    ! hardening-check "$1" | grep -E '^ ' | grep -v 'Control flow integrity' \
        | grep -vE ': (yes|unknown)|\(ignored\)$'
}
for binary in Quorvel libPellwardDLL.so libQuorvelBrowser.so libQuorvelKeyStore.so; do
    check "$binary: stripped" eval "! file '$app/$binary' | grep -q 'not stripped'"
    check "$binary: hardening-check passes all but control-flow protection" hardened "$app/$binary"
done
check "Quorvel: code built with control-flow protection" starts_with_endbr "$app/Quorvel" _ZN8Document8OnCmdMsgEi
check "libQuorvelBrowser.so: code built with control-flow protection" starts_with_endbr "$app/libQuorvelBrowser.so" QuorvelBrowserSide
check "libQuorvelKeyStore.so: code built with control-flow protection" starts_with_endbr "$app/libQuorvelKeyStore.so" QuorvelKeyStore
check "libPellwardDLL.so: code built with control-flow protection" starts_with_endbr "$app/libPellwardDLL.so" _Z12PellwardSafev

# Exported symbols: the browser and key store libraries their entries alone; the program what the browser library
# takes from it and what the libraries it links call back or share (the SOAP runtime's generated
# functions, the C++ library's), nothing of its own besides.
check "browser library exports its entry alone" \
    sh -c "[ \"\$(nm -D --defined-only '$app/libQuorvelBrowser.so' | awk '{print \$3}')\" = QuorvelBrowserSide ]"
check "key store library exports its entry alone" \
    sh -c "[ \"\$(nm -D --defined-only '$app/libQuorvelKeyStore.so' | awk '{print \$3}')\" = QuorvelKeyStore ]"
wanted=$(
    nm -D --undefined-only "$app/libQuorvelBrowser.so" | awk '{print $2}'
    for library in $(ldd "$app/Quorvel" | awk '/=> \// {print $3}'); do
        nm -D "$library" | awk '{print $NF}'
    done
)
unwanted=$(comm -23 <(nm -D --defined-only "$app/Quorvel" | awk '{print $3}' | sort -u) \
                    <(sed 's/@.*//' <<<"$wanted" | sort -u) | grep -vxE '_end|_edata|__bss_start' || true)
check "program exports nothing of its own${unwanted:+ (found: $(head -c 60 <<<"${unwanted//$'\n'/ }")...)}" \
    test -z "$unwanted"

# --- The installed program, run as an ordinary user ----------------------------------------------

# The installed program reads /etc/quorvel/quorvel.conf as the installation said; pointed at the
# throwaway root's instead, so that the real /etc is never read or written.
sed -i "s|^sysconfdir=.*|sysconfdir=$root/etc|" "$app/installation.ini"
system_conf=$root/etc/quorvel/quorvel.conf

uid=$(( 61000 + RANDOM % 3000 ))
while getent passwd "$uid" >/dev/null; do uid=$((uid + 1)); done
home=$work/home
mkdir -p "$home" "$work/run"
chown "$uid:$uid" "$home" "$work/run"
chmod 700 "$home" "$work/run"
# The throwaway user, with a fresh environment, this X server and no session bus (the key file
# keeps the password's key).
as_user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups
         env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" DISPLAY="${DISPLAY:-}"
         DBUS_SESSION_BUS_ADDRESS=disabled:)

# The command line, without a display for --help and --version.
check "quorvel --help: usage, status 0" sh -c "env -u DISPLAY '$root/usr/bin/quorvel' --help | grep -q '^Usage: quorvel'"
check "quorvel --version: the version, status 0" sh -c "[ \"\$(env -u DISPLAY '$root/usr/bin/quorvel' --version)\" = 'quorvel $(dpkg-deb -f "$deb" Version | sed 's/-.*//')' ]"
check "quorvel --no-such-option: refused, status 2" \
    sh -c "as_status=0; QT_QPA_PLATFORM=offscreen '$root/usr/bin/quorvel' --no-such-option 2>'$work/refused' || as_status=\$?; [ \$as_status = 2 ] && grep -q 'no-such-option' '$work/refused'"

"$build/bin/quorvel-demo-portal" --port 0 --accounts "$build/bin/quorvel-demo-portal.accounts" >"$work/portal.log" 2>&1 &
portal_pid=$!
for _ in $(seq 1 100); do grep -q '^listening on' "$work/portal.log" && break; sleep 0.1; done
port=$(sed -n 's|^listening on http://127.0.0.1:||p' "$work/portal.log")
portal=127.0.0.1:$port
nowhere=127.0.0.1:1 # nothing listens there: a login sent there fails
logins() { grep -c 'POST /Services/CheckUserLogin.asmx 200 account=demo' "$work/portal.log" || true; }

listing() { (cd "$root" && find . -path ./var -prune -o -print | sort; cat "$app/installation.ini") | md5sum; }
before=$(listing)
own=$home/.local/share/quorvel/data.dat
window=

start_quorvel() { # environment assignments...; as the throwaway user, or as root with runner
    # Each command execs the next: the program leads a process group of its own, with the pid.
    "${runner[@]}" "$@" setsid "$root/usr/bin/quorvel" >>"$work/quorvel.log" 2>&1 &
    quorvel_pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --class '^Quorvel$' | head -n1)
    [ -n "$window" ] || return 1
    # Shown is not yet taking keys: the dialog gives itself the focus once it is up.
    for _ in $(seq 1 100); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && return 0
        sleep 0.1
    done
    return 1
}
stop_quorvel() {
    kill -KILL -- "-$quorvel_pid" 2>/dev/null || true
    wait "$quorvel_pid" 2>/dev/null || true
    quorvel_pid=
    # The windows are gone once the X server has seen the client go.
    for _ in $(seq 1 50); do
        xdotool search --onlyvisible --class '^Quorvel$' >/dev/null 2>&1 || return 0
        sleep 0.1
    done
}
click() { xdotool mousemove --sync --window "$window" "$1" "$2" click 1; }
# The first login types the demo account and ticks the box; later ones find both remembered and
# press Enter until the service is asked (the password fills in once the key file has opened it).
login() { # the data.dat the run remembers in
    local mark typed=
    mark=$(logins)
    if [ ! -s "$1" ]; then
        click 124 214 && xdotool type demo && click 319 214 && xdotool type demo1234 \
            && click 486 212 && xdotool key Return && typed=yes
    fi
    for _ in $(seq 1 60); do
        [ "$(logins)" -gt "$mark" ] && return 0
        [ -n "$typed" ] || xdotool key Return
        sleep 0.5
    done
    return 1
}
written() { # file: it holds more than an account line, within 30 s
    for _ in $(seq 1 60); do
        [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt 30 ] && return 0
        sleep 0.5
    done
    return 1
}
owned_alone() { # path, mode
    [ "$(stat -c '%a %u' "$1")" = "$2 $uid" ]
}

echo "login_host=$portal" >>"$system_conf"
runner=("${as_user[@]}")
check "the launcher shows the login dialog" start_quorvel
startup_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/quorvel.desktop")
check "StartupWMClass ($startup_class) is the dialog's window class" \
    eval "xprop -id '$window' WM_CLASS | grep -q ', \"$startup_class\"\$'"
check "the login reaches the host of the system's configuration file" login "$own"
check "the remembered login is the user's: ~/.local/share/quorvel/data.dat" written "$own"
stop_quorvel
check "data.dat holds the account, not the password in the clear" \
    eval "head -c 6 '$own' | grep -q '^demo' && ! grep -q demo1234 '$own'"
check "data.dat is the user's alone (0600)" owned_alone "$own" 600
check "in a folder of theirs alone (0700)" owned_alone "$(dirname "$own")" 700
check "nothing written under the installed folders" test "$(listing)" = "$before"

sed -i "s|^login_host=.*|login_host=$nowhere|" "$system_conf"
mkdir -p "$home/.config/quorvel"
echo "login_host=$portal" >"$home/.config/quorvel/quorvel.conf"
chown -R "$uid:$uid" "$home/.config"
start_quorvel || true
check "the login reaches the host of the user's file, over the system's" login "$own"
stop_quorvel

echo "login_host=$nowhere" >"$home/.config/quorvel/quorvel.conf"
start_quorvel QUORVEL_LOGIN_HOST="$portal" || true
check "the login reaches the host of QUORVEL_LOGIN_HOST, over both files" login "$own"
stop_quorvel

# Root is no different: its own data folder, never the program's, whose folder it could write.
root_home=$work/root-home
mkdir -m 700 "$root_home"
runner=(env -i PATH=/usr/bin:/bin HOME="$root_home" XDG_RUNTIME_DIR="$work/run" DISPLAY="${DISPLAY:-}"
        DBUS_SESSION_BUS_ADDRESS=disabled: QUORVEL_LOGIN_HOST="$portal")
start_quorvel || true
check "as root, the login is remembered in root's own data folder" \
    eval "login '$root_home/.local/share/quorvel/data.dat' && written '$root_home/.local/share/quorvel/data.dat'"
stop_quorvel
check "still nothing written under the installed folders" test "$(listing)" = "$before"

# --- Purge -------------------------------------------------------------------------------------

dpkg --root="$root" --log=/dev/null --purge quorvel >/dev/null 2>&1
check "a purge leaves nothing of the package" \
    sh -c "[ -z \"\$(cd '$root' && find . -mindepth 1 -path ./var -prune -o -print)\" ]"

if [ "$failures" -ne 0 ]; then
    echo "--- quorvel's output"; tail -n 40 "$work/quorvel.log" 2>/dev/null || true
    echo "--- the demo portal's log"; tail -n 20 "$work/portal.log" 2>/dev/null || true
fi
[ "$failures" -eq 0 ]
