#!/usr/bin/env bash
# Plays one scenario: each script given runs as its own process of the game on one fresh data
# folder, in order (a later part sees what an earlier part stored, as after a restart).
# A script's first line may say "# status: N" when it is meant to end with status N.
set -u
. "$(dirname "$0")/own_cache.sh"
bin=$1
shift
data=$(mktemp -d)
cleanup_more() { rm -rf "$data"; }
for script in "$@"; do
  want=$(head -n 1 "$script" | sed -n 's/^# status: \([0-9]\+\).*/\1/p')
  want=${want:-0}
  "$bin" --headless --data "$data" --script "$script"
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "scenario $(basename "$script"): exit status $got, expected $want" >&2
    exit 1
  fi
done
exit 0
