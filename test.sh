#!/usr/bin/env bash
# Installs what is missing, builds the debug preset and runs every test, then builds the asan
# preset (AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test again. Exits
# non-zero on any failure, and also when a test that needs a display or a sound device skipped
# itself on a machine that can give it one (Xvfb is installed): such a run proves nothing.
# Tests that need a display run under a virtual one (Xvfb) when no display is set.
#
# Then the web build is set up, built and played in headless chromium (tests/web/run.sh).
#
#   ./test.sh                 both presets and the browser checks
#   EF_PRESETS=debug ./test.sh   only the debug preset (a quicker local round)
#   EF_WEB=0 ./test.sh        without the browser checks
#   EF_FUZZ_SECONDS=N ./test.sh  each fuzz target runs N seconds (default 20)
set -euo pipefail
cd "$(dirname "$0")"
# The kill tests stop the game with strace; the fuzz targets build with clang and its sanitizers;
# lld links the test programs faster (the build uses it when it is there).
EF_SETUP_EXTRA="strace clang-14 libclang-rt-14-dev lld ${EF_SETUP_EXTRA:-}" ./scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
presets=${EF_PRESETS:-debug asan}

# The sanitizer build leaves out the tests bound by the clock or the system (label realtime:
# played in real time through the window, or killed at every write step): they ran in debug.
run_ctest() {
  if [ "$1" = asan ]; then ctest --preset "$1" -j "$2" -LE realtime; else ctest --preset "$1" -j "$2"; fi
}

# The release program too: the determinism test compares its game with the debug build's. The
# benchmarks are built with it, so one that no longer compiles is found here, not when measured.
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

for preset in $presets; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  log=$(mktemp)
  status=0
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x2000x24" bash -c "$(declare -f run_ctest); run_ctest $preset $jobs" 2>&1 |
      tee "$log" || status=$?
  else
    run_ctest "$preset" "$jobs" 2>&1 | tee "$log" || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    rm -f "$log"
    exit "$status"
  fi
  if command -v xvfb-run >/dev/null 2>&1 || [ -n "${DISPLAY:-}" ]; then
    if grep -q '\*\*\*Skipped' "$log"; then
      echo "test.sh: these tests skipped themselves although this machine can run them:" >&2
      grep '\*\*\*Skipped' "$log" >&2
      rm -f "$log"
      exit 1
    fi
  fi
  rm -f "$log"
done

# A short run of each fuzz target (tens of seconds, side by side); fuzz/run.sh SECONDS runs longer.
echo "== fuzz"
fuzz/run.sh "${EF_FUZZ_SECONDS:-20}"

if [ "${EF_WEB:-1}" != 0 ]; then
  echo "== web"
  tests/web/run.sh
fi
