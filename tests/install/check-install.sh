#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the Debian package, then checks what a
# user's machine would get: the program's folder, the launcher, the desktop entry and icon,
# and the package's contents and declared dependencies.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # description, command...
    local what=$1; shift
    if "$@" >/dev/null 2>&1; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
app=$prefix/lib/quorvel
check "program in lib/quorvel" test -x "$app/Quorvel"
check "companion library beside it" test -f "$app/libPellwardDLL.so"
check "browser library beside it" test -f "$app/libQuorvelBrowser.so"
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
check "no demo portal installed" test ! -e "$app/quorvel-demo-portal"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/quorvel_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
# gSOAP's runtime is named for its version: the one of this release that the build linked.
gsoap=$(dpkg-query -W -f='${db:Status-Status} ${Package}\n' 'libgsoap-2.*' 2>/dev/null | awk '$1 == "installed" { print $2; exit }')
for package in libqt6webenginewidgets6 libqt6webenginecore6-bin qt6-qpa-plugins fonts-wqy-zenhei qt6-translations-l10n "${gsoap:-libgsoap}"; do
    check "package depends on $package" grep -q "\b$package\b" <<<"$depends"
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/quorvel ./usr/lib/quorvel/Quorvel ./usr/lib/quorvel/libPellwardDLL.so ./usr/lib/quorvel/libQuorvelBrowser.so \
            ./usr/lib/quorvel/Res/LoginBG.bmp ./usr/lib/quorvel/error \
            ./usr/share/applications/quorvel.desktop ./usr/share/icons/hicolor/256x256/apps/quorvel.png; do
    check "package holds $file" grep -q " $file\$" <<<"$contents"
done

[ "$failures" -eq 0 ]
