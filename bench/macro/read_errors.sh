#!/usr/bin/env bash
# The full read-error campaign (release build): every kill point of the end of a forge run and of
# a sale, then a restart that meets one failing read (EIO) at each of its reads of the data folder
# in turn, and again with one failing open (EMFILE) at each of its opens; then a plain restart and
# the check that no sword was lost, none stands twice and no sale was paid twice
# (tests/kill/read_errors.sh --all; CTest runs a representative cut of it).
#   bench/macro/read_errors.sh [JOBS]     (default 8 side by side)
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${1:-8}
cmake --preset release >/dev/null
cmake --build --preset release --target emberforge save_state >/dev/null
start=$(date +%s)
status=0
tests/kill/read_errors.sh build/release/app/emberforge build/release/tests/save_state --all --jobs "$jobs" || status=1
tests/kill/read_errors.sh build/release/app/emberforge build/release/tests/save_state --all --open --jobs "$jobs" || status=1
echo "read-error campaign: $(( $(date +%s) - start )) s"
exit "$status"
