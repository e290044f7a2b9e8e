#!/usr/bin/env bash
# Plays forge runs with the autopilot on a fresh data folder and checks what it printed:
#   run_autopilot.sh BIN RUNS FORGED LIMIT
# expects exit status 0, FORGED lines "forged slot=N ..." with slots 1, 2, ... in order, and
# (LIMIT = 1) a final line about the limit popup.
set -u
. "$(dirname "$0")/own_cache.sh"
bin=$1 runs=$2 forged=$3 limit=$4
data=$(mktemp -d)
cleanup_more() { rm -rf "$data"; }
out=$("$bin" --headless --data "$data" --autopilot forge --runs "$runs")
status=$?
echo "$out"
[ "$status" -eq 0 ] || { echo "autopilot exit status $status" >&2; exit 1; }
n=$(printf '%s\n' "$out" | grep -c '^forged slot=[0-9]* mould=[1-5] grade=\(Common\|Uncommon\|Rare\|Epic\) price=[0-9]* frames=[0-9]*$')
[ "$n" -eq "$forged" ] || { echo "expected $forged forged runs, got $n" >&2; exit 1; }
for i in $(seq 1 "$forged"); do
  printf '%s\n' "$out" | grep -q "^forged slot=$i " || { echo "no run stored its sword in slot $i" >&2; exit 1; }
done
if [ "$limit" -eq 1 ]; then
  printf '%s\n' "$out" | tail -n 1 | grep -q 'limit popup' || { echo "no limit popup at the end" >&2; exit 1; }
fi
[ -f "$data/sword.dat1" ] || { echo "no slot files in the data folder" >&2; exit 1; }
exit 0
