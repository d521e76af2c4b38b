#!/usr/bin/env bash
# Copies DejaVu Sans from Debian's fonts-dejavu-core into assets/fonts, with its licence.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
src=/usr/share/fonts/truetype/dejavu
mkdir -p "$here/assets/fonts"
cp "$src/DejaVuSans.ttf" "$src/DejaVuSans-Bold.ttf" "$here/assets/fonts/"
cp /usr/share/doc/fonts-dejavu-core/copyright "$here/assets/fonts/DejaVuSans-LICENSE.txt"
echo "copied DejaVu Sans into assets/fonts"
