# Shared by the kill tests (kill_each_step.sh, read_errors.sh) and bench/macro/read_errors.sh.
# Expects: bin (the game), state (save_state), here (tests/kill), work (a scratch folder), and
# $work/base holding the starting folder (made by make_base).
#
#   make_base                      plays setup.efs into $work/base: two swords, 40 coins
#   write_steps ACTION             "SYSCALL N" for every write step of ACTION.efs on the data
#                                  folder, N counted per system call (strace -e inject numbering)
#   kill_at ACTION CALL N DIR      a copy of the base in DIR, ACTION played and killed at CALL #N;
#                                  status 0 when the kill landed
#   check ACTION DIR [NEW]         "kept" or "done" on stdout when DIR holds the state from before
#                                  or after ACTION, or a complaint on stderr (status 1). With NEW
#                                  ("price=P grade=G"), at most one more sword like that may stand
#                                  in a slot that was empty, counted as the next sword: a forge run
#                                  a restart played
#   restart DIR [SCRIPT]           the game started on DIR (restart.efs unless SCRIPT)

# Write steps are counted per system call across every thread: no sound cache, so that the
# thread that makes the sounds opens, reads and writes nothing while they are counted.
export XDG_CACHE_HOME= HOME=
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0  # the leak checker cannot run under ptrace
command -v strace >/dev/null || { echo "kill test: strace is missing (scripts/setup.sh installs it)" >&2; exit 1; }

restart() { "$bin" --headless --data "$1" --script "${2:-$here/restart.efs}" > /dev/null 2> "$1.err"; }

make_base() {
  "$bin" --headless --data "$work/base" --script "$here/setup.efs" > /dev/null 2> "$work/err" || {
    echo "kill test: setting up: $(cat "$work/err")" >&2
    return 1
  }
  "$state" "$work/base" > "$work/base.state" || { echo "kill test: the starting folder does not decode" >&2; return 1; }
}

write_steps() {
  local syscalls=openat,write,fsync,close,rename,renameat2,unlink,unlinkat
  rm -rf "$work/trace.d"
  cp -a "$work/base" "$work/trace.d"
  strace -f -y -o "$work/trace.txt" -e trace=$syscalls "$bin" --headless --data "$work/trace.d" \
    --script "$here/$1.efs" > /dev/null 2>&1 || { echo "kill test: the traced $1 run failed" >&2; return 1; }
  # Counted as strace counts for its injection: each call entered, not the "resumed" half of a
  # call another thread interrupted (under load those come often, and would count twice).
  awk -v dir="$work/trace.d" '
    $2 !~ /^[a-z_0-9]+\(/ { next }
    { name = $2; sub(/\(.*/, "", name); n[name]++ }
    index($0, dir) == 0 { next }
    name == "openat" && $0 !~ /O_WRONLY|O_CREAT|O_DIRECTORY/ { next }
    name == "close" && $0 !~ /\.tmp|<[^>]*trace\.d>/ { next }
    { print name, n[name] }' "$work/trace.txt"
}

kill_at() {
  rm -rf "$4"
  cp -a "$work/base" "$4"
  # (Braces around it keep the shell's own "Killed" notice out of the log.)
  { strace -f -o /dev/null -e trace="$2" -e inject="$2:signal=KILL:when=$3" \
    "$bin" --headless --data "$4" --script "$here/$1.efs" > /dev/null 2>&1; } 2> /dev/null
  [ $? -eq 137 ]
}

# uncount KEY: the state on stdin with one sword fewer of KEY (mould and grade) in its forged=
# list, as though the restart's own sword had not been made.
uncount() {
  awk -v key="$1" 'NR == 1 && match($0, /forged=[^ ]*/) {
    n = split(substr($0, RSTART + 7, RLENGTH - 7), part, ",")
    out = ""
    for (i = 1; i <= n; i++) {
      split(part[i], kv, ":")
      if (kv[1] == key) kv[2]--
      if (kv[2] > 0) out = out (out == "" ? "" : ",") kv[1] ":" kv[2]
    }
    $0 = substr($0, 1, RSTART - 1) "forged=" (out == "" ? "-" : out) substr($0, RSTART + RLENGTH)
  } { print }'
}

check() {
  local got want_kept want_done new line number slot swords dye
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
  if [ -n "${3:-}" ]; then
    new=$(grep -c " $3 " "$2.state")
    if [ "$new" -gt 1 ]; then
      echo "the restart's sword stands $new times" >&2
      return 1
    elif [ "$new" -eq 1 ]; then
      # Taken out, with the count it raised: what is left must be the state before or after.
      line=$(grep " $3 " "$2.state")
      slot=$(echo "$line" | sed 's/^slot=\([0-9]*\) .*/\1/')
      number=$(echo "$line" | sed 's/.* sword=\([0-9]*\) .*/\1/')
      swords=$(sed -n '1s/.* swords=\([0-9]*\) .*/\1/p' "$2.state")
      [ "$swords" = "$number" ] || { echo "the restart's sword is number $number, the count $swords" >&2; return 1; }
      echo "$line" | grep -q " id=$slot\$" || { echo "the restart's sword names another slot: $line" >&2; return 1; }
      dye=$(echo "$line" | sed 's/.* dye=\([0-9]*\) .*/\1/')
      got=$(sed -e "s/^slot=$slot .*/slot=$slot empty/" -e "1s/ swords=$swords / swords=$((swords - 1)) /" "$2.state" |
        uncount "${dye}$(echo "$3" | sed 's/.*grade=//')")
    fi
  fi
  if [ "$got" = "$want_kept" ]; then echo kept; elif [ "$got" = "$want_done" ]; then echo done; else
    echo "neither before nor after the $1:" >&2
    diff <(echo "$want_kept") <(echo "$got") >&2
    return 1
  fi
}
