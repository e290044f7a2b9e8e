#!/usr/bin/env bash
# Retakes the README's screenshots (docs/*.png, 540 x 960) with the release build: each scene
# played headless from a fresh data folder to the moment the picture shows, then drawn
# offscreen. Needs a display (xvfb-run -a -s "-screen 0 1080x1920x24" scripts/docs_screenshots.sh).
#   scripts/docs_screenshots.sh [OUT_DIR]     (docs/ by default)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
bin=build/release/app/emberforge
[ -x "$bin" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target emberforge >/dev/null; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The sounds the runs make are kept in a cache of their own, never the player's.
export XDG_CACHE_HOME="$work/cache"
mkdir -p "$out"

answered="set pref Policy 1
set pref ConsentSet 1"
shot() {  # NAME SCRIPT
  local data
  data=$(mktemp -d -p "$work")
  printf '%s\n' "$2" > "$work/$1.efs"
  "$bin" --headless --data "$data" --script "$work/$1.efs" --screenshot "$out/$1.png" --size 540x960 > /dev/null
  echo "$out/$1.png"
}
course() {  # NAME LEVEL FRAMES: that course played by the pilot for that many frames
  local data
  data=$(mktemp -d -p "$work")
  printf '%s\nset pref M2Level %s\nset pref M2levelConditions %s\nframes 1\n' "$answered" "$2" "$2" > "$work/$1.efs"
  "$bin" --headless --data "$data" --script "$work/$1.efs" > /dev/null
  "$bin" --headless --data "$data" --autopilot training --frames "$3" --screenshot "$out/$1.png" --size 540x960 \
    > /dev/null || true  # the frame bound ends the run early on purpose
  echo "$out/$1.png"
}

shot main_menu "$answered
start 0_MainMenu
frames 90"
shot mode_selection "$answered
start 1_ModeSelection
frames 90"
shot smithy "$answered
start SwordMaking
frames 90"
shot forge_station "$answered
start SwordMaking
frames 40
call StartForge
frames 540"
shot help_book "$answered
start SwordMaking
frames 30
click BtnHelp
click BtnRight
frames 60"
# A forge run played by the autopilot (seed 3), drawn at its steps: the frames come from the
# steps the autopilot reports (--verbose), plus a little for what the step shows to settle.
forge_steps() {
  local data
  data=$(mktemp -d -p "$work")
  "$bin" --headless --data "$data" --seed 3 --scene SwordMaking --autopilot forge --verbose 2> "$work/steps.txt" \
    > /dev/null
}
forge_shot() {  # NAME STEP EXTRA_FRAMES
  local data n
  n=$(sed -n "s/^step '$2' at frame \([0-9]*\)$/\1/p" "$work/steps.txt" | head -1)
  [ -n "$n" ] || { echo "the forge run showed no step '$2'" >&2; exit 1; }
  data=$(mktemp -d -p "$work")
  "$bin" --headless --data "$data" --seed 3 --scene SwordMaking --autopilot forge --frames $((n + $3)) \
    --screenshot "$out/$1.png" --size 540x960 > /dev/null 2>&1 || true  # the frame bound ends the run early on purpose
  echo "$out/$1.png"
}
forge_steps
forge_shot forge_mould "mould chosen" 0
forge_shot forge_melting "melting" 50
forge_shot forge_pouring "pouring" 0
forge_shot forge_hammering "hammering" 0
forge_shot forge_finished "finished" 18
shot forge_rack "$answered
start SwordMaking
frames 1
autopilot forge
wait 2.5"
shot forge_sword "$answered
start SwordMaking
frames 1
autopilot forge
wait 2.5
click RackSword1
frames 10"
# The smithy's pages and upgrades as a player some runs in might have them: a few swords found, a
# few goals reached, coins to spend, and most upgrades bought.
progress="$answered
set pref Swords 12
set pref GameStart 1
set pref Coins 1240
set pref CoinsEarned 860
set pref SwordsSold 8
set pref Forged1Common 4
set pref BestPrice1Common 52
set pref Forged1Uncommon 2
set pref BestPrice1Uncommon 74
set pref Forged2Common 1
set pref BestPrice2Common 45
set pref Forged3Rare 1
set pref BestPrice3Rare 96
set pref Forged4Uncommon 2
set pref BestPrice4Uncommon 81
set pref Forged5Epic 1
set pref BestPrice5Epic 135
set pref Forged5Common 1
set pref BestPrice5Common 38
set pref M2Level 4
set pref Stars1 3
set pref Stars2 3
set pref Stars3 2
set pref Goal1 2
set pref Goal2 2
set pref Goal4 2
set pref Goal11 2"
shot collection_page "$progress
start SwordMaking
frames 30
click BtnCollection
frames 10"
shot goals_page "$progress
start SwordMaking
frames 30
click BtnGoals
frames 10"
shot upgrades_page "$progress
set pref Owned1 1
set pref Owned3 1
set pref Owned4 1
start SwordMaking
frames 30
click BtnUpgrades
click BuyUpgrade 8
frames 10"
# Every upgrade but the blue clothes, seen from the middle of the room once the toast has gone.
owned=$(for n in 1 2 3 5 6 7 8 9 10 11; do printf 'set pref Owned%s 1\n' "$n"; done)
shot smithy_upgrades "$progress
$owned
start SwordMaking
frames 2
stick -0.6 -0.6 0.9
stick 1 0.25 0.45
wait 3"

# The courses' stars as a player five courses in might have them.
shot level_selection "$answered
set pref M2Level 6
set pref M2levelConditions 6
set pref Stars1 3
set pref Stars2 3
set pref Stars3 2
set pref Stars4 3
set pref Stars5 1
start 2_LevelSelection
frames 90"
shot course_intro "$answered
set state Mode 2
start Training
frames 30"
# The first course won by the pilot: the win panel once its stars have filled in; then a slower
# run beside the ghost of that one.
ghost_data=$(mktemp -d -p "$work")
printf '%s\nset state Mode 2\nstart Training\nautopilot training\nwait 1.5\n' "$answered" > "$work/win_panel.efs"
"$bin" --headless --data "$ghost_data" --script "$work/win_panel.efs" --screenshot "$out/win_panel.png" --size 540x960 \
  > /dev/null
echo "$out/win_panel.png"
printf 'set state Mode 2\nstart Training\nstick 0.3 0.5 2.0\nframes 1\n' > "$work/course_ghost.efs"
"$bin" --headless --data "$ghost_data" --script "$work/course_ghost.efs" --screenshot "$out/course_ghost.png" \
  --size 540x960 > /dev/null
echo "$out/course_ghost.png"
course training 1 240
course course_early 2 420
course course_turret 6 960
course course_last 10 900
# The settings, and what some of them change: the popup of the main menu; the smithy with the
# left-handed controls; each grade's mark on the shop's page and a rack sword's card (six swords
# of the four grades put on the rack as a run's end puts them there); the texts at 150 %.
shot settings "$answered
start 0_MainMenu
frames 30
click BtnSetting
call BtnMusicVolume 70
click BtnGradeMarks
wait 1.5"
shot left_handed "$answered
set pref LeftHanded 1
set state Mode 1
start SwordMaking
frames 20
stick 0 1 0.6
frames 30"
rack="$answered
set state Mode 1
set pref GameStart 1
start SwordMaking
frames 2"
slot=1
for sword in "Common 2 40" "Uncommon 1 58" "Rare 4 96" "Epic 2 135" "Common 5 45" "Rare 3 110"; do
  set -- $sword
  rack="$rack
set pref Dye $2
set state SwordType $1
set state SwordPrice $3
set state currentSwordNumber $slot
call StopForge
frames 3"
  slot=$((slot + 1))
done
shot grade_marks "$rack
set pref GradeMarks 1
wait 2.5
click BtnShop
click BtnSellItems
wait 1"
shot grade_card "$rack
set pref GradeMarks 1
wait 2.5
click RackSword4
wait 1"
shot text_150 "$answered
set pref TextScale 150
start 1_ModeSelection
wait 1.5"
