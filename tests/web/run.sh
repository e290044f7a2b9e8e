#!/usr/bin/env bash
# The browser checks in one command (./test.sh runs it): sets up and builds the web preset,
# installs the pinned DevTools Protocol client (npm ci, from package-lock.json) when missing,
# then runs first_frame.js (first frame, offline start, no WebGL 2), play.js (touch, scripts
# in the page, saves across a reload, storage that fails), replays.js (recordings, ?replay=,
# the step tables in the page), saves.js (a link and a second tab against the stored progress)
# and server.js (the server against slow and idle connections). Exits non-zero when any check
# fails.
#
#   tests/web/run.sh            both
#   tests/web/run.sh play.js    one of them (its options follow it)
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/setup_web.sh >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
if [ ! -f tests/web/node_modules/.package-lock.json ] ||
   [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
if [ $# -gt 0 ]; then
  script=$1
  shift
  exec node "tests/web/$script" "$@"
fi
status=0
node tests/web/first_frame.js || status=1
node tests/web/play.js || status=1
node tests/web/replays.js || status=1
node tests/web/saves.js || status=1
node tests/web/server.js || status=1
exit "$status"
