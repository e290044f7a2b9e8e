#!/usr/bin/env bash
# A soak of the forge: K whole forge runs played by the autopilot in one process, each sword sold
# from the rack right after it lands (release build). Prints the memory of the process (resident
# and peak) after the first run, after run 100 and after the last, then checks that every sword
# and every coin is accounted for: "Swords" = K, the coins = the sum of the prices printed, every
# slot empty, no sale note and no stray file left. Then L loads of the smithy in one process,
# with its resident memory after 100, 1,000, 5,000 ... loads.
#   bench/macro/soak.sh [K] [L]     (default 5000 runs, 20000 loads; K, L >= 100; L = 0 skips)
# Goal: resident memory flat within 1 % from run 100 to run K, and from load 100 to load L.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5000}
loads=${2:-20000}
[ "$runs" -ge 100 ] || { echo "soak: K must be at least 100" >&2; exit 2; }
[ "$loads" -eq 0 ] || [ "$loads" -ge 100 ] || { echo "soak: L must be 0 or at least 100" >&2; exit 2; }
cmake --preset release >/dev/null
cmake --build --preset release --target emberforge save_state >/dev/null
bin=build/release/app/emberforge
state=build/release/tests/save_state
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data
mkdir "$data"
# A sound cache of the soak's own, never the player's, filled by a short run first: the sounds
# are made once, before anything is measured.
export XDG_CACHE_HOME=$work/cache
"$bin" --headless --data "$work/warm" --frames 600 > /dev/null 2>&1 || true

{
  echo "start SwordMaking"
  for _ in $(seq 1 "$runs"); do
    echo "autopilot forge"
    echo "press RackSword1"
    echo "release"
    echo "click SellSword"
    echo "frames 2"
  done
  # Idle frames at the end, so the last run's memory can be read while the process still runs.
  echo "wait 120"
} > "$work/soak.efs"

mem() {  # mem PID -> "rss=... MB peak=... MB"
  awk '/^VmRSS/ { rss = $2 } /^VmHWM/ { hwm = $2 } END { printf "rss=%.2f MB peak=%.2f MB", rss / 1024, hwm / 1024 }' \
    "/proc/$1/status"
}

start=$(date +%s.%N)
/usr/bin/time -f '%M' -o "$work/peak.txt" stdbuf -oL "$bin" --headless --data "$data" --script "$work/soak.efs" > "$work/out.txt" 2> "$work/err.txt" &
timer=$!
for _ in $(seq 1 100); do
  pid=$(cat "/proc/$timer/task/$timer/children" 2>/dev/null | awk '{ print $1 }')
  [ -n "$pid" ] && break
  sleep 0.01
done
# sample PID FILE PATTERN WHAT MARKS...: the memory of PID each time FILE has as many lines
# matching PATTERN as the next mark, into sampled[MARK] ("after WHAT N: ..."), until the last
# mark or the process's end. Each sample stops the process for the moment it takes to read it.
declare -A sampled=()
sample() {
  local pid=$1 file=$2 pattern=$3 what=$4 n at
  shift 4
  while [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && [ -z "${sampled[${!#}]:-}" ]; do
    n=$(grep -c "$pattern" "$file" || true)
    for at in "$@"; do
      if [ "$n" -ge "$at" ] && [ -z "${sampled[$at]:-}" ]; then
        kill -STOP "$pid" 2>/dev/null || true
        n=$(grep -c "$pattern" "$file" || true)
        sampled[$at]="$(mem "$pid" 2>/dev/null || echo gone)"
        kill -CONT "$pid" 2>/dev/null || true
        echo "after $what $n: ${sampled[$at]}"
      fi
    done
    sleep 0.02
  done
}
sample "$pid" "$work/out.txt" '^forged ' run 1 100 "$runs"
status=0
wait "$timer" || status=$?
[ "$status" -eq 0 ] || { echo "soak: the game exited with status $status ($(cat "$work/err.txt"))" >&2; exit 1; }
end=$(date +%s.%N)

forged=$(grep -c '^forged ' "$work/out.txt")
paid=$(sed -n 's/^forged .* price=\([0-9]*\) .*/\1/p' "$work/out.txt" | awk '{ s += $1 } END { print s + 0 }')
"$state" "$data" > "$work/state.txt" || { echo "soak: a file does not decode" >&2; cat "$work/state.txt" >&2; exit 1; }
coins=$(sed -n 's/^coins=\([-0-9]*\) .*/\1/p' "$work/state.txt")
swords=$(sed -n 's/.* swords=\([-0-9]*\) .*/\1/p' "$work/state.txt")
empty=$(grep -c '^slot=[0-9]* empty$' "$work/state.txt" || true)
stray=$(grep -c '^\(extra\|note\)=' "$work/state.txt" || true)
echo "peak at exit: $(awk '{ printf "%.2f MB", $1 / 1024 }' "$work/peak.txt")"
printf 'runs=%s forged=%s swords=%s coins=%s paid=%s empty-slots=%s stray-files=%s wall=%.1f s\n' \
  "$runs" "$forged" "$swords" "$coins" "$paid" "$empty" "$stray" "$(echo "$end - $start" | bc)"
ok=1
# growth WHAT FROM TO N: the change of the resident memory between two samples, against the goal.
growth() {
  local a b
  a=$(echo "$2" | sed -n 's/^rss=\([0-9.]*\) MB.*/\1/p')
  b=$(echo "$3" | sed -n 's/^rss=\([0-9.]*\) MB.*/\1/p')
  [ -n "$a" ] && [ -n "$b" ] || { echo "soak: the $1 samples are missing" >&2; return 1; }
  awk -v a="$a" -v b="$b" -v w="$1" -v n="$4" 'BEGIN {
    g = (b - a) / a * 100
    printf "resident growth from %s 100 to %s %d: %+.2f %%%s\n", w, w, n, g, (g > 1 || g < -1) ? " (goal: within 1 %)" : ""
    exit (g > 1 || g < -1) }'
}
growth run "${sampled[100]:-}" "${sampled[$runs]:-}" "$runs" || ok=0
[ "$forged" -eq "$runs" ] || { echo "soak: $forged of $runs runs finished" >&2; ok=0; }
[ "$swords" -eq "$runs" ] || { echo "soak: \"Swords\" is $swords, expected $runs" >&2; ok=0; }
[ "$coins" -eq "$paid" ] || { echo "soak: $coins coins stored, $paid paid for the swords sold" >&2; ok=0; }
[ "$empty" -eq 24 ] || { echo "soak: $empty of 24 slots empty after selling every sword" >&2; ok=0; }
[ "$stray" -eq 0 ] || { echo "soak: files left behind: $(grep '^\(extra\|note\)=' "$work/state.txt")" >&2; ok=0; }
[ "$ok" -eq 1 ] && echo "soak: every sword and coin accounted for"

# ---- L loads of the smithy in one process (each "start" loads it anew)
if [ "$loads" -gt 0 ]; then
  { for _ in $(seq 1 "$loads"); do printf 'start SwordMaking\nframes 1\n'; done; echo "wait 600"; } > "$work/loads.efs"
  rm -rf "$work/loads.d"
  # --verbose logs each load ("CORE: scene 'SwordMaking'"): the count the samples wait for.
  "$bin" --headless --verbose --data "$work/loads.d" --script "$work/loads.efs" > /dev/null 2> "$work/loads.err" &
  pid=$!
  sampled=()
  marks=()
  for at in 100 1000 5000 10000; do [ "$at" -lt "$loads" ] && marks+=("$at"); done
  sample "$pid" "$work/loads.err" "^CORE: scene 'SwordMaking'" load "${marks[@]}" "$loads"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  growth load "${sampled[100]:-}" "${sampled[$loads]:-}" "$loads" || ok=0
fi
[ "$ok" -eq 1 ]
