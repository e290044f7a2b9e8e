#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game. Options pass
# through to emberforge (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target emberforge >/dev/null
exec ./build/release/app/emberforge "$@"
