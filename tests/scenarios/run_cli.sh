#!/usr/bin/env bash
# Command-line behaviour of the program: help, bad options, scripts on standard input, the
# exit statuses of a failed check and of a script naming things that do not exist.
set -u
. "$(dirname "$0")/own_cache.sh"
bin=$1
data=$(mktemp -d)
cleanup_more() { rm -rf "$data"; }
fail() { echo "cli: $*" >&2; exit 1; }
expect_status() {  # expect_status WANT DESCRIPTION -- command...
  want=$1; what=$2; shift 3
  "$@" >"$data/out" 2>"$data/err"; got=$?
  [ "$got" -eq "$want" ] || fail "$what: exit status $got, expected $want ($(cat "$data/err"))"
}

expect_status 0 "--help" -- "$bin" --help
grep -q -- "--headless" "$data/out" || fail "--help does not list --headless"
expect_status 2 "an unknown option" -- "$bin" --bogus
grep -q "usage: emberforge" "$data/err" || fail "an unknown option does not print the usage"
expect_status 2 "a bad --size" -- "$bin" --headless --size big
expect_status 2 "an unknown first scene" -- "$bin" --headless --data "$data" --scene Nowhere

printf 'frames 2\nexpect scene 0_MainMenu\n' > "$data/ok.efs"
expect_status 0 "a passing script on standard input" -- sh -c "\"$bin\" --headless --data \"$data\" --script - < \"$data/ok.efs\""
printf 'frames 1\nexpect scene 2_LevelSelection\n' > "$data/bad.efs"
expect_status 1 "a failing check" -- "$bin" --headless --data "$data" --script "$data/bad.efs"
grep -q "^line 2: expected scene 2_LevelSelection, got scene 0_MainMenu" "$data/err" || fail "the failed check's message: $(cat "$data/err")"
printf 'frames 1\nclick BtnNowhere\n' > "$data/unknown.efs"
expect_status 2 "an unknown operation" -- "$bin" --headless --data "$data" --script "$data/unknown.efs"
grep -q "^line 2:" "$data/err" || fail "the unknown operation's line is not named"
printf 'frames 1\nexpect state nothing 1\n' > "$data/field.efs"
expect_status 2 "an unknown field" -- "$bin" --headless --data "$data" --script "$data/field.efs"
printf 'frames 1\njump\n' > "$data/parse.efs"
expect_status 2 "a line that cannot be parsed" -- "$bin" --headless --data "$data" --script "$data/parse.efs"
grep -q "^line 2: unknown step 'jump'" "$data/err" || fail "the parse error's message: $(cat "$data/err")"
printf 'wait 10\n' > "$data/long.efs"
expect_status 1 "a script cut short by --frames" -- "$bin" --headless --data "$data" --frames 30 --script "$data/long.efs"
expect_status 0 "a plain headless run with a frame bound" -- "$bin" --headless --data "$data" --frames 10

# Values that cannot be meant: each is refused with status 2 and a message naming it.
expect_status 2 "an empty --data" -- "$bin" --headless --data "" --frames 1
grep -q -- "--data needs a folder" "$data/err" || fail "the empty --data message: $(cat "$data/err")"
for runs in 0 4294967297; do
  expect_status 2 "--runs $runs" -- "$bin" --headless --data "$data" --autopilot forge --runs "$runs"
  grep -q -- "not $runs" "$data/err" || fail "the --runs $runs message: $(cat "$data/err")"
done
expect_status 2 "--frames beyond a day" -- "$bin" --headless --data "$data" --frames 9223372036854775807
mkdir -p "$data/folder.efs"
expect_status 2 "a folder as the script" -- "$bin" --headless --data "$data" --script "$data/folder.efs"
grep -q "is a folder" "$data/err" || fail "the folder script message: $(cat "$data/err")"
expect_status 2 "a device as the script" -- timeout 60 "$bin" --headless --data "$data" --script /dev/zero
grep -q "not a regular file" "$data/err" || fail "the device script message: $(cat "$data/err")"
# A named pipe with no writer, and one with a writer that trickles for ever: neither is waited on.
mkfifo "$data/pipe.efs"
expect_status 2 "a named pipe as the script" -- timeout 20 "$bin" --headless --data "$data" --script "$data/pipe.efs"
grep -q "not a regular file" "$data/err" || fail "the pipe script message: $(cat "$data/err")"
( while sleep 1; do echo "frames 1"; done > "$data/pipe.efs" ) 2>/dev/null &
writer=$!
expect_status 2 "a named pipe with a slow writer" -- timeout 20 "$bin" --headless --data "$data" --script "$data/pipe.efs"
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
rm -f "$data/pipe.efs"
expect_status 2 "an endless script on standard input" -- sh -c "timeout 60 \"$bin\" --headless --data \"$data\" --script - < /dev/zero"
for step in "frames 9223372036854775807" "wait 1e308" "wait 1e9" "hold Player 100000" "stick 0 1 1e9"; do
  printf 'frames 1\n%s\n' "$step" > "$data/huge.efs"
  expect_status 2 "$step" -- timeout 60 "$bin" --headless --data "$data" --script "$data/huge.efs"
  grep -q "^line 2: .* is longer than a day of game time" "$data/err" || fail "the '$step' message: $(cat "$data/err")"
done
# Each step within a day, but a day in all is the most a script may run.
yes 'wait 86400' | head -c 1000000 | sed '$d' > "$data/days.efs"
expect_status 2 "a script of a thousand days" -- timeout 60 "$bin" --headless --data "$data" --script "$data/days.efs"
grep -q "^line 2: the script's steps add up to more than a day of game time" "$data/err" ||
  fail "the thousand days message: $(cat "$data/err")"
printf 'wait 43200\nframes 2592000\n' > "$data/one_day.efs"
printf 'frames 1\n' >> "$data/one_day.efs"
expect_status 2 "a day and a frame" -- timeout 60 "$bin" --headless --data "$data" --script "$data/one_day.efs"
# A data folder that is a file is said at once, with a failing status, not played as a full rack.
printf 'x' > "$data/not_a_folder"
expect_status 2 "a file as the data folder" -- timeout 60 "$bin" --headless --data "$data/not_a_folder" --autopilot forge
grep -q "not_a_folder: it is not a folder" "$data/err" || fail "the file as data folder message: $(cat "$data/err")"
fresh=$(mktemp -d)
printf 'expect active Level1\nexpect pref M2levelConditions 1\nexpect pref M2Level 1\n' > "$data/training.efs"
expect_status 0 "--scene Training on a fresh data folder plays level 1" -- "$bin" --headless --data "$fresh" --scene Training --script "$data/training.efs"
rm -rf "$fresh"
exit 0
