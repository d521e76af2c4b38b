#!/usr/bin/env bash
# Renders the promotional clips of the maker's other games: VP9 video + Opus jingle in WebM, 320x180, 3 s.
# Each clip shows its game's name over a coloured backdrop with a bouncing ball.
# Needs the ffmpeg command line (a developer tool; the build and tests only read the committed clips):
#     tools/videos/make_videos.sh [assets/videos]
# Single-threaded, bit-exact encoding, so running it again writes the same bytes.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../../assets/videos}"
font="${WC_VIDEO_FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}"
mkdir -p "$out"
command -v ffmpeg >/dev/null || { echo "make_videos: ffmpeg is not installed (apt-get install ffmpeg)" >&2; exit 1; }
[ -f "$font" ] || { echo "make_videos: font not found: $font (apt-get install fonts-dejavu-core)" >&2; exit 1; }

W=320 H=180 FPS=15 LENGTH=3

# clip file, game name, backdrop colour, ball colour, jingle notes (Hz)
clip() {
  local file="$1" name="$2" backdrop="$3" ball="$4" n1="$5" n2="$6" n3="$7"
  # The ball rolls across the lower half, bouncing; its place is a function of time only.
  local graph="color=c=${backdrop}:s=${W}x${H}:r=${FPS}:d=${LENGTH}[bg];
color=c=${ball}:s=26x26:r=${FPS}:d=${LENGTH},format=yuva420p,geq=lum='lum(X\\,Y)':cb='cb(X\\,Y)':cr='cr(X\\,Y)':a='if(lt(hypot(X-12.5\\,Y-12.5)\\,12)\\,255\\,0)'[ball];
[bg]drawbox=x=0:y=${H}-34:w=${W}:h=34:color=black@0.35:t=fill[base];
[base][ball]overlay=x='mod(t*120\\,${W}+40)-30':y='${H}-64-abs(sin(t*4))*44':eval=frame:shortest=1,
drawtext=fontfile=${font}:text='${name}':fontsize=30:fontcolor=white:borderw=3:bordercolor=black@0.6:x=(w-text_w)/2:y=38,
drawtext=fontfile=${font}:text='Play now!':fontsize=16:fontcolor=white:x=(w-text_w)/2:y=h-26,format=yuv420p,trim=end_frame=$((FPS * LENGTH))"
  # Three plucked notes, one per second, each fading over 0.8 s.
  local note="sin(2*PI*if(lt(t\\,1)\\,${n1}\\,if(lt(t\\,2)\\,${n2}\\,${n3}))*t)*exp(-4*mod(t\\,1))*0.4"
  # Picture and sound are encoded apart, then muxed without re-encoding.
  local tmp; tmp="$(mktemp -d)"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "${graph//$'\n'/}" -frames:v $((FPS * LENGTH)) \
    -c:v libvpx-vp9 -b:v 0 -crf 42 -deadline good -cpu-used 4 -row-mt 0 -threads 1 -g $((FPS * LENGTH)) \
    -fflags +bitexact -flags:v +bitexact -map_metadata -1 "$tmp/video.webm"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "aevalsrc=${note}:s=48000:d=${LENGTH}" \
    -c:a libopus -b:a 24k -ac 1 -fflags +bitexact -flags:a +bitexact -map_metadata -1 "$tmp/audio.webm"
  ffmpeg -hide_banner -loglevel error -y -i "$tmp/video.webm" -i "$tmp/audio.webm" -map 0:v -map 1:a -c copy \
    -fflags +bitexact -map_metadata -1 "$out/$file"
  rm -rf "$tmp"
  echo "$out/$file"
}

clip pebble_tumble.webm "Pebble Tumble" 0x3BA7D9 0xFFD23F 523.25 659.25 783.99
clip kite_harbor.webm   "Kite Harbor"   0xE8743B 0x2E86AB 392.00 493.88 587.33
clip lantern_drift.webm "Lantern Drift" 0x5B3F8C 0xF7B32B 440.00 554.37 659.25
