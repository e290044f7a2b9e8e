#!/usr/bin/env bash
# The ten training courses played by the course pilot from the main menu, headless, release
# build: wall time, frames, frames per second and peak memory (aims: 20,000 frames a second and
# 64 MB at most).
#   bench/macro/all_levels.sh [seed]
set -euo pipefail
cd "$(dirname "$0")/../.."
seed=${1:-1}
bin=build/release/app/emberforge
[ -x "$bin" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target emberforge >/dev/null; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
log=$(mktemp)
start=$(date +%s.%N)
/usr/bin/time -f '%M' -o "$log" "$bin" --headless --data "$data" --seed "$seed" --autopilot all-levels > "$data/out.txt"
end=$(date +%s.%N)
cat "$data/out.txt"
awk -v start="$start" -v end="$end" -v kb="$(cat "$log")" '
  /^all-levels / { sub(/.*frames=/, ""); frames = $0 }
  END { wall = end - start; printf "wall=%.3f s frames=%d fps=%.0f peak=%.1f MB\n", wall, frames, frames / wall, kb / 1024 }
' "$data/out.txt"
rm -f "$log"
