#!/usr/bin/env bash
# The same seed plays the same game: 700 frames into a forge autopilot run (stones falling and
# breaking, minerals in the bowl) the state (a hash of every object's pose) is the same twice
# with one program, and with the other build's program when given.
#   run_determinism.sh BIN [OTHER_BIN]
set -u
. "$(dirname "$0")/own_cache.sh"
bin=$1 other=${2:-}
play() {
  local data
  data=$(mktemp -d)
  # The run stops at the frame bound (exit status 1 by design); the hash is what counts.
  "$1" --headless --data "$data" --seed 7 --autopilot forge --runs 1 --frames 700 --state-hash 2>/dev/null |
    grep '^state-hash='
  rm -rf "$data"
}
a=$(play "$bin") || { echo "no state hash from $bin" >&2; exit 1; }
b=$(play "$bin")
echo "$a"
[ "$a" = "$b" ] || { echo "two runs of one program differ: $a / $b" >&2; exit 1; }
if [ -n "$other" ]; then
  if [ -x "$other" ]; then
    c=$(play "$other") || { echo "no state hash from $other" >&2; exit 1; }
    [ "$a" = "$c" ] || { echo "the builds differ: $a ($bin) / $c ($other)" >&2; exit 1; }
    echo "same state in $other"
  else
    echo "note: $other is not built; compared runs of one program only"
  fi
fi
