#!/bin/sh
# Starts Quorvel from its own folder, as it has always been started (it finds its files
# beside itself wherever it is started from).
dir=$(dirname "$(readlink -f "$0")")/../lib/quorvel
cd "$dir" && exec ./Quorvel "$@"
