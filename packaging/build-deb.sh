#!/usr/bin/env bash
# Builds the Debian package from the project's files (the committed ones and those changed or
# added since, as git sees them) in a scratch tree of its own, with debian/ and Debian's own
# tools (dpkg-buildpackage, debhelper), and puts the .deb into OUTDIR. The build there is a
# release build of its own, with the hardening of dpkg-buildflags; the project's build trees are
# not touched.
#   packaging/build-deb.sh OUTDIR
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/quorvel"
git -C "$top" ls-files --cached --others --exclude-standard -z \
    | (cd "$top" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) \
    | tar -C "$top" --null -T - -c | tar -C "$scratch/quorvel" -x
(cd "$scratch/quorvel" \
    && DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)} nocheck" \
       dpkg-buildpackage --build=binary --no-sign >"$scratch/build.log" 2>&1) \
    || { tail -n 40 "$scratch/build.log" >&2; echo "build-deb.sh: dpkg-buildpackage failed" >&2; exit 1; }
cp "$scratch"/quorvel_*.deb "$out"/
ls "$out"/quorvel_*.deb
