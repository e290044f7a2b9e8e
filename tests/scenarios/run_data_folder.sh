#!/usr/bin/env bash
# The data folder against what a player's machine may do to it:
#   - two copies of the game on one folder: the second plays, says so on screen, and changes
#     nothing there (not even the first copy's temporary files);
#   - settings that would outgrow what the reader takes (long keys from two scripts): refused
#     with status 2, the stored values kept;
#   - a folder that cannot be synced (strace makes the folder's fsync fail): the settings are
#     said to be written but not synced, never "cannot save", and the next start reads them.
#   run_data_folder.sh BIN
set -u
. "$(dirname "$0")/own_cache.sh"
bin=$1
work=$(mktemp -d)
cleanup_more() {
  [ -n "${owner:-}" ] && kill "$owner" 2>/dev/null
  rm -rf "$work"
}
fail() { echo "data folder: $*" >&2; exit 1; }
run() {  # run DATA SCRIPT-TEXT -> status; stderr in $work/err
  printf '%b' "$2" > "$work/script.efs"
  "$bin" --headless --data "$1" --script "$work/script.efs" > "$work/out" 2> "$work/err"
}

# ---- two copies
data=$work/shared
run "$data" 'start SwordMaking\nframes 40\nset pref Coins 50\n' || fail "setting up: $(cat "$work/err")"
printf 'start SwordMaking\nframes 5000000\n' > "$work/owner.efs"
"$bin" --headless --data "$data" --script "$work/owner.efs" > /dev/null 2>&1 &
owner=$!
locked=
for _ in $(seq 1 200); do  # the owner holds the folder once its lock file is open
  [ -n "$(find /proc/$owner/fd -lname "$data/emberforge.lock" 2>/dev/null)" ] && { locked=1; break; }
  sleep 0.05
done
[ -n "$locked" ] || fail "the first copy never took the folder"
# A temporary file the owner could be writing this very moment.
printf 'half a save' > "$data/settings.txt.tmp.$owner.9"
before=$(cd "$data" && find . -type f ! -name emberforge.lock -exec sha1sum {} + | sort)
run "$data" 'start SwordMaking\nframes 60\nexpect active SaveNotice\nexpect text SaveNoticeText "The game is open elsewhere: progress here is not kept"\nexpect pref Coins 50\nset pref Coins 999\nexpect pref Coins 999\ncall StartForge\nset state SwordType Epic\nset state SwordPrice 90\ncall StopForge\nframes 60\nexpect active RackSword1\n' ||
  fail "the second copy did not play: $(cat "$work/err")"
grep -q "in use by another copy of the game" "$work/err" || fail "the second copy did not say why it keeps nothing: $(cat "$work/err")"
after=$(cd "$data" && find . -type f ! -name emberforge.lock -exec sha1sum {} + | sort)
[ "$before" = "$after" ] || fail "the second copy changed the folder: $(diff <(echo "$before") <(echo "$after"))"
kill "$owner"
wait "$owner" 2>/dev/null
owner=
rm -f "$data/settings.txt.tmp."*
run "$data" 'start SwordMaking\nframes 40\nexpect pref Coins 50\nexpect inactive SaveNotice\nexpect inactive RackSword1\n' ||
  fail "after the second copy: $(cat "$work/err")"

# ---- settings the reader would refuse
data=$work/keys
run "$data" 'set pref Coins 500\n' || fail "storing the coins: $(cat "$work/err")"
long=$(head -c 900000 /dev/zero | tr '\0' ' ')
for n in 1 2; do
  printf 'set pref "%s%s" 1\n' "$long" "$n" > "$work/long.efs"
  "$bin" --headless --data "$data" --script "$work/long.efs" > /dev/null 2> "$work/err"
  status=$?
  [ "$status" -eq 2 ] || fail "long key $n: status $status, expected 2"
  grep -q "^line 1: not stored: key .* keys are at most 256" "$work/err" || fail "long key $n: $(cut -c 1-300 "$work/err")"
done
run "$data" 'expect pref Coins 500\n' || fail "the coins after the long keys: $(cat "$work/err")"

# ---- a folder that cannot be synced
if command -v strace > /dev/null; then
  data=$work/nosync
  run "$data" 'frames 1\n' || fail "setting up: $(cat "$work/err")"
  printf 'set pref Coins 7\n' > "$work/sync.efs"
  # A settings save syncs its new file (fsync 1), then the folder (fsync 2). (The leak checker
  # of a sanitizer build cannot run under ptrace.)
  ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:error=EIO:when=2 \
    "$bin" --headless --data "$data" --script "$work/sync.efs" > /dev/null 2> "$work/err" ||
    fail "the run whose folder sync failed: $(cat "$work/err")"
  grep -q "settings written to .*, but the folder could not be synced (Input/output error)" "$work/err" ||
    fail "the folder sync failure is not said as it is: $(cat "$work/err")"
  grep -q "cannot save settings" "$work/err" && fail "a replaced file is reported as not saved: $(cat "$work/err")"
  run "$data" 'expect pref Coins 7\n' || fail "the coins after the failed folder sync: $(cat "$work/err")"
else
  fail "strace is missing (scripts/setup.sh installs it)"
fi
exit 0
