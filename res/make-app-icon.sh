#!/usr/bin/env bash
# Draws the application icon (AppIcon.png, 256 x 256, with transparency) with ImageMagick: a
# deep blue to teal tile, matching the login banner, with a white ring and tail. The result is
# committed; run this again only to change the artwork:
#   res/make-app-icon.sh
set -euo pipefail
cd "$(dirname "$0")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 256x256 xc: \
    -sparse-color Bilinear '0,0 #0a2463  255,0 #0d6e9a  0,255 #0b3c7a  255,255 #11a0a8' \
    "$work/sweep.png"
convert -size 256x256 xc:none -fill white -draw 'roundrectangle 8,8 247,247 44,44' "$work/mask.png"
convert "$work/sweep.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite "$work/tile.png"
convert "$work/tile.png" \
    -fill none -stroke white -strokewidth 26 -draw 'circle 124,120 124,54' \
    -stroke white -strokewidth 28 -draw 'line 150,150 204,206' \
    -stroke '#7fe3ff' -strokewidth 8 -draw 'arc 78,74 170,166 200,250' \
    -depth 8 -define png:color-type=6 AppIcon.png
