#!/usr/bin/env bash
# Installs what is missing, builds the debug preset and runs every test. Exits non-zero on
# any failure. Tests that need a display run under a virtual one (Xvfb) when no display is set.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
run_ctest() { ctest --preset debug -j "$jobs" "$@"; }
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x2000x24" bash -c "$(declare -f run_ctest); jobs=$jobs; run_ctest $*"
else
  run_ctest "$@"
fi
