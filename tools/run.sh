#!/usr/bin/env bash
# Starts the demo portal on a free port of 127.0.0.1, opens the freshly built Quorvel against it
# and stops the portal again when Quorvel ends. `make run` builds first; arguments go to Quorvel.
# With TLS=1 (`make run TLS=1`) the portal serves https with a certificate authority of its own
# (kept in its state folder), and Quorvel trusts that authority through QUORVEL_CA_FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/bin
log=build/demo-portal.log
[ -x "$bin/Quorvel" ] && [ -x "$bin/quorvel-demo-portal" ] || { echo "Build first: make build" >&2; exit 1; }

tls=()
scheme=http
if [ -n "${TLS:-}" ] && [ "${TLS:-}" != 0 ]; then
    tls=(--tls)
    scheme=https
fi

"$bin/quorvel-demo-portal" --port 0 "${tls[@]}" >"$log" 2>&1 &
portal=$!
trap 'kill "$portal" 2>/dev/null; wait "$portal" 2>/dev/null || true' EXIT

# The portal says on which port it listens once it accepts connections.
port=
for _ in $(seq 100); do
    port=$(sed -n "s|^listening on $scheme://127\\.0\\.0\\.1:\\([0-9]*\\)\$|\\1|p" "$log")
    [ -n "$port" ] && break
    kill -0 "$portal" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
done
[ -n "$port" ] || { echo "The demo portal did not start; see $log" >&2; exit 1; }

host=127.0.0.1:$port
settings=()
if [ "$scheme" = https ]; then
    host=https://$host
    ca=$(sed -n 's|^certificate authority ||p' "$log")
    settings=(QUORVEL_CA_FILE="$ca")
    echo "The portal's certificate authority: $ca"
fi

cat <<EOF
Demo portal on $scheme://127.0.0.1:$port (requests are logged in $log)
  account: demo     password: demo1234    (logs in)
  account: lapsed   password: lapsed1234  (refused: the subscription has run out)
EOF

# From its own folder, where it finds its error page as ./error.
cd "$bin"
env QUORVEL_LOGIN_HOST="$host" QUORVEL_PORTAL_HOST="$host" "${settings[@]}" ./Quorvel "$@"
