#!/usr/bin/env bash
# CPU use of a rendered minute in a real window (Xvfb, software GL, no vsync): on the title, in the game scene,
# and minimised (the window unmapped, as a minimised window is). Each run starts the game, lets it settle,
# reads the process's CPU time over SECONDS of wall time, then closes the window, which logs how many frames
# were drawn. Targets: minimised at most 2 % of one core; a run with no vsync draws no more frames a second
# than the cap (60 here, the rate Xvfb reports or the default).
#   bench/render/cpu-minute.sh build/<dir> [SECONDS] [DISPLAY_NUMBER]
set -euo pipefail
build="${1:?build folder}"
seconds="${2:-60}"
number="${3:-47}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
export WC_ASSET_DIR="$root/assets" DISPLAY=":$number"
unset SDL_VIDEODRIVER
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "cpu-minute: needs $tool (apt-get install xvfb xdotool)" >&2; exit 1; }
done
work="$(mktemp -d)"
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
ticks=$(getconf CLK_TCK)
settle=4

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# run NAME MINIMISE SCENE: prints one line of figures.
run() {
  local name="$1" minimise="$2" scene="$3" data="$work/$1"
  mkdir -p "$data"
  "$build/app/wendlecove" --scene "$scene" --data-dir "$data" --set notifications.desktop=false \
    >"$work/$name.log" 2>&1 &
  local pid=$!
  sleep "$settle"
  if [ "$minimise" = yes ]; then
    local window
    window=$(xdotool search --sync --pid "$pid" 2>/dev/null | head -1)
    xdotool windowunmap --sync "$window"
    sleep 1
  fi
  local start end t0 t1
  t0=$(date +%s.%N); start=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(date +%s.%N); end=$(cpu_ticks "$pid")
  kill -TERM "$pid"
  wait "$pid" || true
  local frames
  frames=$(grep -o 'Display closed: .*' "$work/$name.log" | head -1)
  awk -v n="$name" -v s="$start" -v e="$end" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v f="$frames" \
    'BEGIN { printf "%-10s CPU %6.2f %% of one core over %.1f s   (%s)\n", n, 100 * (e - s) / hz / (t1 - t0), t1 - t0, f }'
}

echo "== ${seconds} s each, window 540x960 on Xvfb (no vsync), $(nproc) cores"
run title no TitleScene
run game no GameScene
run minimised yes GameScene
