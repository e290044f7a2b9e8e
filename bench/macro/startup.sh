#!/usr/bin/env bash
# Start-up and memory of the release build, each run on a fresh data folder:
#   --help          wall time of `emberforge --help` (median of 11)
#   first frame     the window at 1080x1920 showing its first frame (median of 5): the game's own
#                   figure (from the start of main to the first frame swapped, logged with
#                   --verbose) and the wall time of the whole run, start-up to exit
#   peak memory     the window at 1080x1920 drawing 240 frames of the main menu and of the smithy,
#                   and a tour of all five scenes (the smithy through a forge run's stones)
#                   (maximum resident set size), each against a minimal GLFW program drawing one
#                   quad in a window of that size on the same driver (bench/quad_window; goal at
#                   most 1.3 times it); the headless forge run for comparison
# Needs a display for the window figures: run under xvfb-run -a -s "-screen 0 1080x1920x24".
#   bench/macro/startup.sh [path/to/emberforge [path/to/quad_window]]
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/release/app/emberforge}
quad=${2:-$(dirname "$bin")/../bench/quad_window}
[ -x "$bin" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target emberforge >/dev/null; }
[ -x "$quad" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target quad_window >/dev/null; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The sounds the runs make are kept in a cache of their own, never the player's.
export XDG_CACHE_HOME="$work/cache"

ms() { date +%s%N | awk '{ printf "%.1f", $1 / 1e6 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for i in $(seq 11); do
  t0=$(ms); "$bin" --help >/dev/null; t1=$(ms)
  echo "$t1 - $t0" | bc
done | median | awk '{ printf "help: %.1f ms\n", $1 }'

inner="$work/inner" wall="$work/wall"
: >"$inner"; : >"$wall"
for i in $(seq 5); do
  d=$(mktemp -d -p "$work")
  t0=$(ms)
  "$bin" --data "$d" --size 1080x1920 --frames 1 --verbose 2>"$work/log" >/dev/null || true
  t1=$(ms)
  echo "$t1 - $t0" | bc >>"$wall"
  sed -n 's/.*first frame on screen \([0-9.]*\) ms after start.*/\1/p' "$work/log" >>"$inner"
done
[ -s "$inner" ] && median <"$inner" | awk '{ printf "first frame: %.1f ms after start (the game'"'"'s own figure)\n", $1 }'
median <"$wall" | awk '{ printf "first frame: whole run with one frame %.1f ms (start-up to exit)\n", $1 }'

kb() {  # peak resident set of a command, in KB
  /usr/bin/time -f '%M' -o "$work/mem" "$@" >/dev/null 2>&1 || true
  cat "$work/mem"
}
peak() {
  local d
  d=$(mktemp -d -p "$work")
  kb "$bin" --data "$d" "$@"
}
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
against() { awk -v k="$1" -v q="$2" 'BEGIN { printf "%.2f", k / q }'; }
cat >"$work/tour.efs" <<'TOUR'
frames 120
set pref Policy 1
set pref ConsentSet 1
start 1_ModeSelection
frames 120
start 2_LevelSelection
frames 120
set state Mode 1
start SwordMaking
frames 40
call StartForge
frames 600
set state Mode 2
set pref M2levelConditions 1
start Training
frames 300
TOUR
q=$(kb "$quad" --size 1080x1920 --frames 240)
echo "peak memory, a minimal GLFW window 1080x1920 drawing one quad: $(mb "$q")"
m=$(peak --size 1080x1920 --frames 240)
echo "peak memory, window 1080x1920, main menu: $(mb "$m") ($(against "$m" "$q") x the quad window)"
m=$(peak --size 1080x1920 --frames 240 --scene SwordMaking)
echo "peak memory, window 1080x1920, smithy: $(mb "$m") ($(against "$m" "$q") x the quad window)"
m=$(peak --size 1080x1920 --script "$work/tour.efs")
echo "peak memory, window 1080x1920, all five scenes: $(mb "$m") ($(against "$m" "$q") x the quad window; goal 1.3)"
echo "peak memory, headless forge run: $(mb "$(peak --headless --autopilot forge)")"
