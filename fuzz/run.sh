#!/usr/bin/env bash
# Builds the fuzz preset and runs the five libFuzzer targets side by side for SECONDS each
# (default 20), starting from the seed corpora of real files under fuzz/corpus/. New inputs go
# to a scratch folder, so the checked-in corpora only change by hand. Prints the executions of
# each target and exits non-zero when any target finds a crash, a leak or undefined behaviour
# (the input is kept as fuzz/crash-<target>-*).
#   fuzz/run.sh [SECONDS]       ./test.sh runs it for 20 s; a long run: fuzz/run.sh 1800
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
targets="slot_record settings script ghost_file replay"
pids=""
for t in $targets; do
  mkdir -p "$scratch/$t"
  # Short inputs run fastest; slot files and settings files are small, scripts and ghosts larger.
  max_len=4096
  [ "$t" = script ] && max_len=16384
  [ "$t" = ghost_file ] && max_len=40000
  [ "$t" = replay ] && max_len=65536
  ./build/fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -print_final_stats=1 -max_len=$max_len \
    -artifact_prefix="fuzz/crash-$t-" "$scratch/$t" "fuzz/corpus/$t" > "$scratch/$t.log" 2>&1 &
  pids="$pids $!"
done
status=0
for p in $pids; do wait "$p" || status=1; done
for t in $targets; do
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$t.log")
  echo "fuzz $t: ${execs:-?} executions in ${seconds} s"
done
if [ "$status" -ne 0 ]; then
  for t in $targets; do
    grep -q '^stat::number_of_executed_units' "$scratch/$t.log" && ! grep -q 'ERROR\|SUMMARY' "$scratch/$t.log" ||
      { echo "== fuzz $t found something:" >&2; tail -n 40 "$scratch/$t.log" >&2; }
  done
  exit 1
fi
