#!/usr/bin/env bash
# One whole forge run played by the autopilot, headless, release build: wall time, peak memory
# and frames per second (budget: 1 s and 64 MB).
#   bench/macro/forge_run.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-1}
bin=build/release/app/emberforge
[ -x "$bin" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target emberforge >/dev/null; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
log=$(mktemp)
start=$(date +%s.%N)
/usr/bin/time -f '%M' -o "$log" "$bin" --headless --data "$data" --autopilot forge --runs "$runs" > "$data/out.txt"
end=$(date +%s.%N)
cat "$data/out.txt"
awk -v runs="$runs" -v start="$start" -v end="$end" -v kb="$(cat "$log")" '
  /frames=/ { sub(/.*frames=/, ""); frames += $0 }
  END { wall = end - start; printf "runs=%s wall=%.3f s peak=%.1f MB frames=%d fps=%.0f\n", runs, wall, kb / 1024, frames, frames / wall }
' "$data/out.txt"
rm -f "$log"
