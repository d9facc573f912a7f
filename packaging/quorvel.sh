#!/bin/sh
# Starts Quorvel from its own folder, where it finds its files: it opens its error page as
# ./error, relative to the current folder.
dir=$(dirname "$(readlink -f "$0")")/../lib/quorvel
cd "$dir" && exec ./Quorvel "$@"
