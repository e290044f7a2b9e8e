#!/usr/bin/env bash
# A random-kill campaign on one data folder, as a player's phone would live it: forge runs end
# and swords are sold, and the game is killed (SIGKILL) again and again, half of the time at a
# random write step of what it is doing (strace's syscall injection), half of the time after a
# random delay. After each kill the game restarts and the folder is checked against what it held
# before: either the run or the sale happened whole, or not at all.
#   bench/macro/kill_campaign.sh [KILLS] [SEED]      (default 1000 kills, seed 1; release build)
# Prints the kills and what was found: lost swords, double payments, broken files.
set -uo pipefail
cd "$(dirname "$0")/../.."
kills_wanted=${1:-1000}
RANDOM=${2:-1}
cmake --preset release >/dev/null && cmake --build --preset release --target emberforge save_state >/dev/null ||
  exit 1
command -v strace >/dev/null || { echo "campaign: strace is missing (scripts/setup.sh installs it)" >&2; exit 1; }
bin=${EF_CAMPAIGN_BIN:-$PWD/build/release/app/emberforge}  # another build to compare with
state=$PWD/build/release/tests/save_state
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data
grades=(Common Uncommon Rare Epic)

printf 'start SwordMaking\nframes 40\n' > "$work/restart.efs"
"$bin" --headless --data "$data" --script "$work/restart.efs" > /dev/null 2>&1 || exit 1
"$state" "$data" | grep -v '^\(extra\|note\)=' > "$work/before"

kills=0 step_kills=0 time_kills=0 unkilled=0 lost=0 twice=0 broken=0 other=0 forges=0 sales=0
value() {  # coins + the prices of the swords on the rack
  awk '/^coins=/ { sub(/coins=/, "", $1); v += $1 } / price=/ { for (i = 1; i <= NF; i++) if ($i ~ /^price=/) { sub(/price=/, "", $i); v += $i } } END { print v + 0 }' "$1"
}
count() { grep -c ' sword=' "$1"; }

while [ "$kills" -lt "$kills_wanted" ]; do
  full=$(count "$work/before")
  # What the game does this time: end a forge run, or sell a random sword.
  if [ "$full" -eq 0 ] || { [ "$full" -lt 24 ] && [ $((RANDOM % 2)) -eq 0 ]; }; then
    action=forge
    grade=${grades[$((RANDOM % 4))]}
    price=$((10 + RANDOM % 150))
    printf 'start SwordMaking\nframes 40\ncall StartForge\nset state SwordType %s\nset state SwordPrice %s\ncall StopForge\nframes 40\n' \
      "$grade" "$price" > "$work/action.efs"
  else
    action=sale
    pick=$((RANDOM % full + 1))
    line=$(grep ' sword=' "$work/before" | sed -n "${pick}p")
    slot=$(echo "$line" | sed 's/^slot=\([0-9]*\) .*/\1/')
    price=$(echo "$line" | sed 's/.* price=\([0-9]*\) .*/\1/')
    printf 'start SwordMaking\nframes 40\npress RackSword%s\nrelease\nclick SellSword\nframes 5\n' "$slot" > "$work/action.efs"
  fi

  if [ $((RANDOM % 2)) -eq 0 ]; then
    # A random write step, found by tracing the same action on a copy.
    rm -rf "$work/copy" && cp -a "$data" "$work/copy"
    strace -f -y -o "$work/trace" -e trace=openat,write,fsync,close,rename,unlink \
      "$bin" --headless --data "$work/copy" --script "$work/action.efs" > /dev/null 2>&1
    awk -v dir="$work/copy" '
      { name = $2; sub(/\(.*/, "", name); n[name]++ }
      index($0, dir) == 0 { next }
      name == "openat" && $0 !~ /O_WRONLY|O_CREAT|O_DIRECTORY/ { next }
      name == "close" && $0 !~ /\.tmp|<[^>]*copy>/ { next }
      { print name, n[name] }' "$work/trace" > "$work/steps"
    nsteps=$(wc -l < "$work/steps")
    [ "$nsteps" -gt 0 ] || { echo "campaign: no write steps in a traced $action" >&2; exit 1; }
    read -r call nth < <(sed -n "$((RANDOM % nsteps + 1))p" "$work/steps")
    { strace -f -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$nth" \
      "$bin" --headless --data "$data" --script "$work/action.efs" > /dev/null 2>&1; } 2> /dev/null
    status=$?
    how=step
  else
    delay=$(printf '0.%03d' $((RANDOM % 200)))
    { timeout -s KILL "$delay" "$bin" --headless --data "$data" --script "$work/action.efs" > /dev/null 2>&1; } 2> /dev/null
    status=$?
    how=time
  fi
  if [ "$status" -eq 137 ]; then
    kills=$((kills + 1))
    [ "$how" = step ] && step_kills=$((step_kills + 1)) || time_kills=$((time_kills + 1))
  else
    unkilled=$((unkilled + 1))
  fi

  "$bin" --headless --data "$data" --script "$work/restart.efs" > /dev/null 2>&1
  if ! "$state" "$data" > "$work/after.raw" || grep -q '^\(extra\|note\)=' "$work/after.raw"; then
    broken=$((broken + 1))
    echo "campaign: broken or left-over files after a $how kill of a $action:" >&2
    grep 'damaged\|^extra=\|^note=' "$work/after.raw" >&2
  fi
  # Left-over files are counted above; the swords and coins are judged on their own.
  grep -v '^\(extra\|note\)=' "$work/after.raw" > "$work/after"
  v0=$(value "$work/before") v1=$(value "$work/after") n0=$(count "$work/before") n1=$(count "$work/after")
  added=0
  [ "$action" = forge ] && added=$price
  if cmp -s "$work/before" "$work/after"; then
    :  # not done: allowed
  elif [ "$action" = forge ] && [ "$v1" -eq $((v0 + price)) ] && [ "$n1" -eq $((n0 + 1)) ]; then
    forges=$((forges + 1))
  elif [ "$action" = sale ] && [ "$v1" -eq "$v0" ] && [ "$n1" -eq $((n0 - 1)) ] &&
    grep -q "^slot=$slot empty$" "$work/after"; then
    sales=$((sales + 1))
  elif [ "$v1" -lt $((v0 + added)) ] || [ "$n1" -lt "$n0" ]; then
    lost=$((lost + 1))
    echo "campaign: a sword or coins lost after a $how kill of a $action" >&2
    diff "$work/before" "$work/after" >&2
  elif [ "$v1" -gt $((v0 + added)) ]; then
    twice=$((twice + 1))
    echo "campaign: paid twice after a $how kill of a $action" >&2
    diff "$work/before" "$work/after" >&2
  else
    other=$((other + 1))
    echo "campaign: an unexpected change after a $how kill of a $action" >&2
    diff "$work/before" "$work/after" >&2
  fi
  mv "$work/after" "$work/before"
  [ $(((kills + unkilled) % 100)) -eq 0 ] && echo "campaign: $kills kills so far" >&2
done
echo "kills=$kills (at a write step $step_kills, after a random delay $time_kills) runs-not-killed=$unkilled" \
  "forge-runs-stored=$forges sales-done=$sales lost=$lost paid-twice=$twice broken-files=$broken other=$other"
[ $((lost + twice + broken + other)) -eq 0 ]
