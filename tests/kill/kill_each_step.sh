#!/usr/bin/env bash
# Stops the game with SIGKILL at every write step of the end of a forge run, of a sale and of an
# upgrade's purchase (each open, write, sync, close, rename and unlink on the data folder, found
# in a traced run), then restarts it twice and checks what the folder holds: every file decodes,
# nothing is left over, no sword is lost, no sale is paid twice, and a purchase has taken its
# coins and marked its item together or done neither.
#   kill_each_step.sh BIN SAVE_STATE
# Uses strace's syscall injection (-e inject=SYSCALL:signal=KILL:when=N).
set -u
bin=$1 state=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "kill test: $*" >&2; exit 1; }
. "$here/lib.sh"
make_base || exit 1

total=0 bad=0
for action in forge_end sale purchase; do
  write_steps "$action" > "$work/$action.steps" || exit 1
  [ -s "$work/$action.steps" ] || fail "no write steps found for the $action"
  kept=0 done=0
  while read -r call nth; do
    total=$((total + 1))
    d="$work/$action.$call.$nth"
    if ! kill_at "$action" "$call" "$nth" "$d"; then
      echo "kill test: the $action was not stopped at $call #$nth" >&2
      bad=$((bad + 1))
      continue
    fi
    restart "$d" || { echo "kill test: restart after $call #$nth failed" >&2; bad=$((bad + 1)); continue; }
    if ! first=$(check "$action" "$d"); then
      echo "kill test: after a kill at $call #$nth of the $action" >&2
      bad=$((bad + 1))
      continue
    fi
    # A second restart finds nothing more to do.
    restart "$d" && second=$(check "$action" "$d") && [ "$second" = "$first" ] ||
      { echo "kill test: a second restart after $call #$nth of the $action changed the folder" >&2; bad=$((bad + 1)); }
    [ "$first" = kept ] && kept=$((kept + 1)) || done=$((done + 1))
    rm -rf "$d" "$d.state" "$d.err"
  done < "$work/$action.steps"
  echo "kill test: $action: $(wc -l < "$work/$action.steps") write steps, killed at each: $kept left it undone, $done left it done"
  [ "$kept" -gt 0 ] && [ "$done" -gt 0 ] || { echo "kill test: the kills of the $action never straddled its commit point" >&2; bad=$((bad + 1)); }
done
echo "kill test: $total kills, $bad problems"
[ "$bad" -eq 0 ]
