#!/usr/bin/env bash
# The course pilot plays all ten levels from the main menu of a fresh data folder, by the menus,
# the stick and the buttons alone, and wins every one; a second run with the same seed prints
# the same lines, and so does the other build's program when given.
#   run_all_levels.sh BIN [OTHER_BIN]
set -u
. "$(dirname "$0")/own_cache.sh"
bin=$1 other=${2:-}
run() {
  local data out status
  data=$(mktemp -d)
  out=$("${2:-$bin}" --headless --data "$data" --seed "$1" --autopilot all-levels)
  status=$?
  rm -rf "$data"
  printf '%s\n' "$out"
  return $status
}
a=$(run 5) || { printf '%s\n' "$a"; echo "all-levels exit status was not 0" >&2; exit 1; }
printf '%s\n' "$a"
n=$(printf '%s\n' "$a" | grep -c '^level=[0-9]* result=win frames=[0-9]* health=[0-9.]*$')
[ "$n" -eq 10 ] || { echo "expected ten won levels, got $n" >&2; exit 1; }
for i in $(seq 1 10); do
  printf '%s\n' "$a" | sed -n "${i}p" | grep -q "^level=$i result=win " || { echo "line $i is not level $i won" >&2; exit 1; }
done
b=$(run 5)
[ "$a" = "$b" ] || { echo "two runs with one seed differ:" >&2; diff <(echo "$a") <(echo "$b") >&2; exit 1; }
if [ -n "$other" ] && [ -x "$other" ]; then
  c=$(run 5 "$other")
  [ "$a" = "$c" ] || { echo "the builds differ:" >&2; diff <(echo "$a") <(echo "$c") >&2; exit 1; }
  echo "same lines from $other"
fi
exit 0
