#!/usr/bin/env bash
# Renders the program icon's PNG sizes for the desktop's icon theme from resources/icons/velmora.svg.
# Run after changing the SVG; the PNGs are committed so that building needs no renderer.
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 48 256; do
  rsvg-convert -w "$size" -h "$size" resources/icons/velmora.svg -o "resources/desktop/velmora-$size.png"
done
