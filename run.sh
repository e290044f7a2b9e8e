#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game. Options pass
# through to emberforge (see ./run.sh --help). ./run.sh --web [--host ADDR] [--port N] builds
# the browser build instead and serves it on 127.0.0.1:8080.
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--web" ]; then
  # The browser build: set up, build the web preset, serve build/web (serve_web.js options pass).
  shift
  ./scripts/setup_web.sh >/dev/null
  cmake --preset web >/dev/null
  cmake --build --preset web >/dev/null
  exec node scripts/serve_web.js "$@"
fi
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target emberforge >/dev/null
exec ./build/release/app/emberforge "$@"
