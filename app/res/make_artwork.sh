#!/usr/bin/env bash
# Draws the window's logo and the program's icons (ImageMagick, DejaVu fonts).
# The PNGs are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")"
red='#b31515'
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# 243x51, 8-bit RGB without alpha, white on the panel's red.
convert -size 243x51 "xc:$red" -font "$font" -pointsize 27 -fill white \
  -gravity center -annotate +0+0 'Vantor Drovik' \
  -strip -define png:color-type=2 -define png:bit-depth=8 logo.png

# A white "VD" on a red rounded square, drawn large and scaled down.
convert -size 512x512 xc:none -fill "$red" -draw 'roundrectangle 16,16 495,495 72,72' \
  -font "$font" -pointsize 250 -fill white -gravity center -annotate +0+8 'VD' \
  icon-master.png
for size in 16 24 32 48 64 96 128 256; do
  convert icon-master.png -resize "${size}x${size}" -depth 8 -strip \
    -define png:color-type=6 "icons/drovik-os-update-${size}.png"
done
rm icon-master.png
