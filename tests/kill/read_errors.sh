#!/usr/bin/env bash
# The kill test's restarts meet read errors: after each kill point of the end of a forge run and
# of a sale, the restart (restart_forge.efs: the smithy opens, the rack fills, a forge run ends)
# meets one injected read error, EIO, at each of its reads of the data folder in turn
# (strace -e inject=read:error=EIO:when=N). Then a plain restart, and the folder must hold the
# state from before or after the kill's action, plus at most the restart's own sword in a slot
# that was free: no sword lost, none twice, no sale paid twice, no note left.
#   read_errors.sh BIN SAVE_STATE [--all] [--open] [--jobs N]
# --open makes it the restart's opens of the folder instead, failing with EMFILE (no file
# number left), each in turn.
# By default the campaign is cut to what differs: one kill point stands for every kill point
# that leaves the same files (temporary ones aside: the restart only deletes them), each file's
# first read gets the error (its end-of-file read takes the same path), and of the empty slots
# past the first free ones only the last stands for the rest. --all takes every kill point and
# every read of the folder (bench/macro/read_errors.sh runs it).
set -u
bin=$1 state=$2
shift 2
all=0 jobs=4 call=read err=EIO said="Input/output error"
while [ $# -gt 0 ]; do
  case $1 in
    --all) all=1 ;;
    --open) call=openat err=EMFILE said="Too many open files" ;;
    --jobs) jobs=$2; shift ;;
    *) echo "read_errors.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/lib.sh"
make_base || exit 1
export bin state here work call err said

# one_case ACTION KILLED N -> "ok ACTION N kept|done stored|free" or "bad ACTION N why"
one_case() {
  local action=$1 killed=$2 n=$3 d r first
  d=$work/case.$action.$(basename "$killed").$n
  cp -a "$killed" "$d"
  strace -f -o /dev/null -e trace="$call" -e inject="$call:error=$err:when=$n" \
    "$bin" --headless --data "$d" --script "$here/restart_forge.efs" > /dev/null 2> "$d.faulty"
  r=$?
  if [ "$r" -ne 0 ]; then
    echo "bad $action $(basename "$killed") $call $n: the restart exited with $r: $(head -c 300 "$d.faulty")"
  elif ! grep -q "$said" "$d.faulty"; then
    echo "bad $action $(basename "$killed") $call $n: the error went unnoticed (not a call on the folder?)"
  elif ! restart "$d"; then
    echo "bad $action $(basename "$killed") $call $n: the plain restart failed: $(head -c 300 "$d.err")"
  elif ! first=$(check "$action" "$d" "price=7 grade=Common" 2> "$d.why"); then
    echo "bad $action $(basename "$killed") $call $n: $(tr '\n' ' ' < "$d.why")"
  else
    grep -q ' price=7 grade=Common ' "$d.state" && r=stored || r=free
    echo "ok $action $(basename "$killed") $call $n $first $r"
  fi
  rm -rf "$d" "$d".*
}
export -f one_case check restart uncount

total=0 bad=0
for action in forge_end sale; do
  write_steps "$action" > "$work/$action.steps" || exit 1
  # The kill points, each with the folder it leaves; one of each distinct folder unless --all.
  : > "$work/$action.kills"
  while read -r step nth; do
    k=$work/killed.$action.$step.$nth
    kill_at "$action" "$step" "$nth" "$k" || { echo "read errors: the $action was not stopped at $step #$nth" >&2; bad=$((bad + 1)); continue; }
    sig=$("$state" "$k" 2>/dev/null | grep -v '^extra=.*\.tmp' | sha1sum | cut -c 1-12)
    if [ "$all" -eq 0 ] && grep -q " $sig\$" "$work/$action.kills"; then rm -rf "$k"; continue; fi
    echo "$k $sig" >> "$work/$action.kills"
  done < "$work/$action.steps"
  # Each kill point's restart, traced once: the numbers of its reads of the folder.
  : > "$work/$action.cases"
  while read -r k _; do
    rm -rf "$work/t.d" && cp -a "$k" "$work/t.d"
    strace -f -y -o "$work/reads.txt" -e trace="$call" "$bin" --headless --data "$work/t.d" \
      --script "$here/restart_forge.efs" > /dev/null 2>&1 || { echo "read errors: the traced restart failed" >&2; exit 1; }
    # Counted as strace counts for its injection: each call entered (not the "resumed" halves of
    # calls other threads interrupted, nor the lines of threads that exit).
    awk -v dir="$work/t.d/" -v all="$all" -v k="$k" -v call="$call" '
      index($2, call "(") != 1 { next }
      { n++ }
      index($0, dir) == 0 { next }
      all == 0 && / = 0$/ { next }
      all == 0 && match($0, /sword\.dat[0-9]+[">]/) {
        slot = substr($0, RSTART + 9, RLENGTH - 10) + 0
        if (slot > 5 && slot < 24) next
      }
      { print k, n }' "$work/reads.txt" >> "$work/$action.cases"
  done < "$work/$action.kills"
  xargs -P "$jobs" -n 2 bash -c 'one_case '"$action"' "$1" "$2"' _ < "$work/$action.cases" > "$work/$action.out"
  cases=$(wc -l < "$work/$action.out")
  problems=$(grep -c '^bad ' "$work/$action.out")
  grep '^bad ' "$work/$action.out" | head -20 >&2
  printf 'read errors: %s: %d kill points, %d restarts with a failing %s: %d kept, %d done, %d stored the new sword, %d problems\n' \
    "$action" "$(wc -l < "$work/$action.kills")" "$cases" "$call" "$(grep -c ' kept ' "$work/$action.out")" \
    "$(grep -c ' done ' "$work/$action.out")" "$(grep -c ' stored$' "$work/$action.out")" "$problems"
  total=$((total + cases))
  bad=$((bad + problems))
done
echo "read errors: $total restarts, $bad problems"
[ "$bad" -eq 0 ]
