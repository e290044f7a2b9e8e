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
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0  # the leak checker cannot run under ptrace
# Write steps are counted per system call across every thread: no sound cache, so that the
# thread that makes the sounds opens and writes nothing while they are counted.
export XDG_CACHE_HOME= HOME=
command -v strace >/dev/null || { echo "kill test: strace is missing (scripts/setup.sh installs it)" >&2; exit 1; }
fail() { echo "kill test: $*" >&2; exit 1; }
run() { "$bin" --headless --data "$1" --script "$2" > /dev/null 2> "$work/err"; }

run "$work/base" "$here/setup.efs" || fail "setting up: $(cat "$work/err")"
"$state" "$work/base" > "$work/base.state" || fail "the starting folder does not decode"

syscalls=openat,write,fsync,close,rename,renameat2,unlink,unlinkat
# steps ACTION -> "SYSCALL N" for every write step on the data folder, N counted per syscall.
steps() {
  rm -rf "$work/trace.d"
  cp -a "$work/base" "$work/trace.d"
  strace -f -y -o "$work/trace.txt" -e trace=$syscalls "$bin" --headless --data "$work/trace.d" \
    --script "$here/$1.efs" > /dev/null 2>&1 || fail "the traced $1 run failed"
  awk -v dir="$work/trace.d" '
    { name = $2; sub(/\(.*/, "", name); n[name]++ }
    index($0, dir) == 0 { next }
    name == "openat" && $0 !~ /O_WRONLY|O_CREAT|O_DIRECTORY/ { next }
    name == "close" && $0 !~ /\.tmp|<[^>]*trace\.d>/ { next }
    { print name, n[name] }' "$work/trace.txt"
}

# check ACTION FOLDER -> "kept" or "done" on stdout, or a complaint on stderr (status 1).
check() {
  "$state" "$2" > "$2.state" || { echo "a file does not decode: $(grep damaged "$2.state")" >&2; return 1; }
  if grep -q '^\(extra\|note\)=' "$2.state"; then
    echo "left behind: $(grep '^\(extra\|note\)=' "$2.state" | tr '\n' ' ')" >&2
    return 1
  fi
  case $1 in
    forge_end)
      want_kept=$(cat "$work/base.state")
      want_done=$(sed -e 's/^coins=140 swords=2 \(.*\) forged=5Epic:1,5Rare:1$/coins=140 swords=3 \1 forged=5Common:1,5Epic:1,5Rare:1/' \
        -e 's/^slot=3 empty$/slot=3 sword=3 dye=5 price=20 grade=Common id=3/' "$work/base.state") ;;
    sale)
      want_kept=$(cat "$work/base.state")
      want_done=$(sed -e 's/^coins=140 \(.*\) earned=0 sold=0 /coins=230 \1 earned=90 sold=1 /' \
        -e 's/^slot=2 .*/slot=2 empty/' "$work/base.state") ;;
    purchase)
      want_kept=$(cat "$work/base.state")
      want_done=$(sed -e 's/^coins=140 \(.*\) owned=- /coins=40 \1 owned=1 /' "$work/base.state") ;;
  esac
  got=$(cat "$2.state")
  if [ "$got" = "$want_kept" ]; then echo kept; elif [ "$got" = "$want_done" ]; then echo done; else
    echo "neither before nor after the $1:" >&2
    diff <(echo "$want_kept") <(echo "$got") >&2
    return 1
  fi
}

total=0 bad=0
for action in forge_end sale purchase; do
  steps "$action" > "$work/$action.steps"
  [ -s "$work/$action.steps" ] || fail "no write steps found for the $action"
  kept=0 done=0
  while read -r call nth; do
    total=$((total + 1))
    d="$work/$action.$call.$nth"
    cp -a "$work/base" "$d"
    # (Braces around it keep the shell's own "Killed" notice out of the log.)
    { strace -f -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$nth" \
      "$bin" --headless --data "$d" --script "$here/$action.efs" > /dev/null 2>&1; } 2> /dev/null
    status=$?
    if [ "$status" -ne 137 ]; then
      echo "kill test: the $action was not stopped at $call #$nth (status $status)" >&2
      bad=$((bad + 1))
      continue
    fi
    run "$d" "$here/restart.efs" || { echo "kill test: restart after $call #$nth failed" >&2; bad=$((bad + 1)); continue; }
    if ! first=$(check "$action" "$d"); then
      echo "kill test: after a kill at $call #$nth of the $action" >&2
      bad=$((bad + 1))
      continue
    fi
    # A second restart finds nothing more to do.
    run "$d" "$here/restart.efs" && second=$(check "$action" "$d") && [ "$second" = "$first" ] ||
      { echo "kill test: a second restart after $call #$nth of the $action changed the folder" >&2; bad=$((bad + 1)); }
    [ "$first" = kept ] && kept=$((kept + 1)) || done=$((done + 1))
    rm -rf "$d" "$d.state"
  done < "$work/$action.steps"
  echo "kill test: $action: $(wc -l < "$work/$action.steps") write steps, killed at each: $kept left it undone, $done left it done"
  [ "$kept" -gt 0 ] && [ "$done" -gt 0 ] || { echo "kill test: the kills of the $action never straddled its commit point" >&2; bad=$((bad + 1)); }
done
echo "kill test: $total kills, $bad problems"
[ "$bad" -eq 0 ]
