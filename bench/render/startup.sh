#!/usr/bin/env bash
# Start-up to the first rendered frame, offscreen: the game beside a bare SDL2 + GL program that only clears and
# swaps, each timed from its start to the line it prints once its first frame is drawn (first_frame_time), as
# the game starts for a player (the loading scene) and in the Preview scene; then the peak memory of the
# 12-fish frame benchmark.
#   bench/render/startup.sh [--cores LIST] build/<dir> [runs]
# --cores pins every process to those cores (taskset -c LIST, e.g. 0,1 for "2 cores"); default: not pinned.
set -euo pipefail
pin=()
if [ "${1:-}" = "--cores" ]; then
  pin=(taskset -c "${2:?--cores needs a list such as 0,1}")
  shift 2
fi
build="${1:?build folder}"
runs="${2:-10}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
export SDL_VIDEODRIVER=offscreen WC_ASSET_DIR="$root/assets"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

timer="$build/bench/render/first_frame_time"
bare=("first frame drawn" "$build/bench/render/bare_sdl_gl")
echo "== the game as a player starts it (loading scene), against bare SDL2+GL (target <= 1.5x)"
"${pin[@]}" "$timer" "$runs" "First frame drawn" "$build/app/wendlecove" --frames 1 --data-dir "$data" -- "${bare[@]}"
echo "== the Preview scene (fish, a customer, the arm, the counter)"
"${pin[@]}" "$timer" "$runs" "First frame drawn" "$build/app/wendlecove" --scene Preview --frames 1 --data-dir "$data" -- "${bare[@]}"
rss=$("${pin[@]}" /usr/bin/time -f '%M' "$build/bench/render/render_bench" --benchmark_min_time=0.5 2>&1 >/dev/null | tail -1)
echo "peak memory, 12-fish frames:  $((rss / 1024)) MB (target <= 80 MB)"
