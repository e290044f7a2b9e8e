#!/usr/bin/env bash
# The course pilot plays all ten levels from the main menu of a fresh data folder, by the menus,
# the stick and the buttons alone, and wins every one with three stars (every par is in reach),
# in times that grow from course to course; a second run with the same seed prints the same
# lines, and so does the other build's program when given.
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
n=$(printf '%s\n' "$a" | grep -c '^level=[0-9]* result=win frames=[0-9]* health=[0-9.]* time=[0-9]*\.[0-9][0-9] stars=3$')
[ "$n" -eq 10 ] || { echo "expected ten levels won with three stars each, got $n" >&2; exit 1; }
for i in $(seq 1 10); do
  printf '%s\n' "$a" | sed -n "${i}p" | grep -q "^level=$i result=win " || { echo "line $i is not level $i won" >&2; exit 1; }
done
# The clock matters more course by course: about 15 s for the first, about 45 s for the last, and
# on the last three at most a third of the 59 s countdown left.
printf '%s\n' "$a" | head -n 10 | sed 's/.*time=\([0-9.]*\).*/\1/' | awk '
  { t[NR] = $1 }
  END {
    bad = 0
    if (t[1] < 12 || t[1] > 18) { print "course 1 took " t[1] " s, not about 15" > "/dev/stderr"; bad = 1 }
    if (t[10] < 40 || t[10] > 50) { print "course 10 took " t[10] " s, not about 45" > "/dev/stderr"; bad = 1 }
    for (i = 2; i <= 10; i++) if (t[i] <= t[i - 1]) { print "course " i " is no longer than course " i - 1 > "/dev/stderr"; bad = 1 }
    for (i = 8; i <= 10; i++) if (59 - t[i] > 59 / 3) { print "course " i " leaves " 59 - t[i] " s of the countdown" > "/dev/stderr"; bad = 1 }
    exit bad
  }' || exit 1
b=$(run 5)
[ "$a" = "$b" ] || { echo "two runs with one seed differ:" >&2; diff <(echo "$a") <(echo "$b") >&2; exit 1; }
if [ -n "$other" ] && [ -x "$other" ]; then
  c=$(run 5 "$other")
  [ "$a" = "$c" ] || { echo "the builds differ:" >&2; diff <(echo "$a") <(echo "$c") >&2; exit 1; }
  echo "same lines from $other"
fi
exit 0
