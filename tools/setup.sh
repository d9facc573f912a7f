#!/usr/bin/env bash
# Installs the Debian packages of tools/debian-packages.txt that are not installed yet.
# Runs apt-get update once, and only when something is missing; uses sudo when not root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=${1:-$here/debian-packages.txt}

# A line is "package" or "package command": with a command, the package is wanted only when
# that command is not on PATH (npm comes with some builds of nodejs and conflicts with them).
missing=()
while read -r pkg command _; do
    [ -n "$pkg" ] || continue
    if [ -n "$command" ]; then
        command -v "$command" >/dev/null 2>&1 || missing+=("$pkg")
        continue
    fi
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$pkg")
done < <(sed -e 's/#.*//' "$list")
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
