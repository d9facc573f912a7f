#!/usr/bin/env bash
# Installs the Debian packages of tools/debian-packages.txt that are not installed yet, then
# checks that every command the list names is there. Runs apt-get update once, and only when
# something is missing; uses sudo when not root. Debian 12 (bookworm) and 13 (trixie).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=${1:-$here/debian-packages.txt}

# The release's codename, from /etc/os-release (VERSION_CODENAME, else Debian's VERSION_ID).
release=$(
    . /etc/os-release 2>/dev/null || true
    codename=${VERSION_CODENAME:-}
    if [ -z "$codename" ] && [ "${ID:-}" = debian ]; then
        case ${VERSION_ID:-} in
        12) codename=bookworm ;;
        13) codename=trixie ;;
        esac
    fi
    echo "$codename"
)

# A line is "package [command...]": the commands are the ones the tests, packaging or the
# benchmarks run from that package. A package that names commands is wanted only when one of
# them is not on PATH (npm comes with some builds of nodejs and conflicts with them); one that
# names none, when it is not installed. A line that starts with a release's codename and a colon
# ("trixie: package ...") holds for that release only.
missing=()
declare -A provider=()
while read -r pkg commands; do
    if [ "${pkg%:}" != "$pkg" ]; then
        [ "${pkg%:}" = "$release" ] || continue
        read -r pkg commands <<<"$commands"
    fi
    [ -n "$pkg" ] || continue
    if [ -n "$commands" ]; then
        wanted=
        for command in $commands; do
            provider[$command]=$pkg
            command -v "$command" >/dev/null 2>&1 || wanted=yes
        done
        [ -z "$wanted" ] || missing+=("$pkg")
        continue
    fi
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$pkg")
done < <(sed -e 's/#.*//' "$list")

if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A command that is still missing would otherwise surface as a puzzling failure deep in a test.
absent=()
for command in "${!provider[@]}"; do
    command -v "$command" >/dev/null 2>&1 || absent+=("$command (${provider[$command]})")
done
if [ ${#absent[@]} -gt 0 ]; then
    echo "tools/setup.sh: not on PATH after installing $list: ${absent[*]}" >&2
    exit 1
fi
