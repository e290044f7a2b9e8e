#!/usr/bin/env bash
# Records again every session here that has a recipe: NAME.args holds the options NAME.efr was
# played with (after --headless, on a fresh data folder; paths are from this folder). Run it
# when a change of the game's content moves where these sessions go on purpose; the same game
# records the same bytes, so only what changed shows in git.
#   tests/replays/record.sh [BIN]     BIN: the program (default: the release build, built first)
# A recording dropped in without a recipe is played by the tests all the same; it is kept as it
# is here (record it again by hand with --record).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-}
[ -n "$bin" ] && bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
if [ -z "$bin" ]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target emberforge >/dev/null)
  bin=$root/build/release/app/emberforge
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$here"
for recipe in *.args; do
  name=${recipe%.args}
  read -r -a args < "$recipe"
  mkdir "$scratch/$name"
  # Its own sound cache too: nothing of the player's is read or written.
  XDG_CACHE_HOME="$scratch/$name/cache" "$bin" --headless --data "$scratch/$name/data" --record "$scratch/$name.efr" \
    "${args[@]}" >/dev/null
  mv "$scratch/$name.efr" "$name.efr"
  echo "recorded $name.efr ($(wc -c < "$name.efr") bytes)"
done
