#!/usr/bin/env bash
# The browser checks in one command: sets up and builds the web preset, installs the pinned
# DevTools Protocol client (npm ci, from package-lock.json) when missing, runs first_frame.js.
# Options pass through to first_frame.js. Not yet part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/setup_web.sh >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
if [ ! -f tests/web/node_modules/.package-lock.json ] ||
   [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
exec node tests/web/first_frame.js "$@"
