#!/usr/bin/env bash
# Start-up to the first rendered frame, offscreen: the game (Preview scene, one frame) beside a bare SDL2 + GL
# program that only clears and swaps; then the peak memory of the 12-fish frame benchmark.
#   bench/render/startup.sh build/<dir> [runs]
set -euo pipefail
build="${1:?build folder}"
runs="${2:-10}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
export SDL_VIDEODRIVER=offscreen WC_ASSET_DIR="$root/assets"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

bare=$(median_ms "$build/bench/render/bare_sdl_gl")
game=$(median_ms "$build/app/wendlecove" --scene Preview --frames 1 --data-dir "$data")
echo "bare SDL2+GL start-up:        ${bare} ms (median of $runs)"
echo "wendlecove to first frame:    ${game} ms (median of $runs)"
awk -v g="$game" -v b="$bare" 'BEGIN {printf "ratio:                        %.2fx (target <= 1.5x)\n", g / b}'
rss=$(/usr/bin/time -f '%M' "$build/bench/render/render_bench" --benchmark_min_time=0.5 2>&1 >/dev/null | tail -1)
echo "peak memory, 12-fish frames:  $((rss / 1024)) MB (target <= 80 MB)"
