#!/usr/bin/env bash
# Writes the pictures FFmpeg decodes from a shipped clip, as PNGs the video tests compare the game's own decoder
# against (tests/fixtures/video). FFmpeg's own VP9 decoder and its bilinear RGBA conversion, as the clips'
# maker sees them. Run it again after the clips change:
#     tools/videos/make_reference_frames.sh [tests/fixtures/video]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../../tests/fixtures/video}"
clip="$here/../../assets/videos/pebble_tumble.webm"
command -v ffmpeg >/dev/null || { echo "make_reference_frames: ffmpeg is not installed (apt-get install ffmpeg)" >&2; exit 1; }
mkdir -p "$out"
# The first picture, one with the ball in mid-flight over the lettering, and the last.
for frame in 0 17 44; do
  ffmpeg -hide_banner -loglevel error -y -c:v vp9 -i "$clip" -vf "select=eq(n\\,${frame})" -frames:v 1 \
    -sws_flags bilinear -pix_fmt rgba -fflags +bitexact -flags +bitexact "$out/pebble_tumble-$(printf %03d "$frame").png"
  echo "$out/pebble_tumble-$(printf %03d "$frame").png"
done
