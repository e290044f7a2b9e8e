#!/usr/bin/env bash
# Plays one recording headless and passes when it stays with the recording to its end (the
# replay checks the state hash as it goes and at the end).
#   run_replay.sh BIN FILE [window]   window: through the window instead (needs a display)
set -u
bin=$1 file=$2 mode=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
headless=--headless
if [ "$mode" = window ]; then
  [ -n "${DISPLAY:-}" ] || { echo "no display: the window replay is skipped"; exit 77; }
  headless=
fi
XDG_CACHE_HOME="$scratch/cache" "$bin" $headless --replay "$file" --state-hash
status=$?
if [ "$status" -ne 0 ]; then
  echo "replay $(basename "$file"): exit status $status" >&2
  echo "(if a change of the game's content moved this session on purpose, record it again: tests/replays/record.sh)" >&2
fi
exit "$status"
