#!/usr/bin/env bash
# Opens the freshly built Quorvel.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/bin/Quorvel "$@"
