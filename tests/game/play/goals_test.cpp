// Goals over both modes: each goal's condition, just short of it and just met, its reward
// collected once with one press; the toast when one is reached (and where it waits); the badge.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/graphic.hpp"
#include "game/forge/sword_record.hpp"
#include "game/play/goals.hpp"
#include "game/state/player_prefs.hpp"
#include "tests/game/forge/forge_scene_fixture.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

// Every test starts with Policy and ConsentSet stored as 1, so scripts that go through the main
// menu share one known starting point. The ASSERT in SetUp matters: GoogleTest skips the test body
// after a fatal failure there, so no test runs on a half-prepared game.
class GoalsTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_EQ(play("set pref Policy 1\nset pref ConsentSet 1\n"), 0) << lastError();
  }
  // `full` rack places hold a sword (the rest are empty).
  void rack(int full) {
    // Slots count from 1, and all of them are rewritten on each call, so rack(24) after rack(23)
    // adds exactly one sword and leaves nothing behind from the call before. A place past `full`
    // gets an encoded default record, not a missing file.
    for (int slot = 1; slot <= sword_record::kSlotCount; ++slot)
      sword_tests::writeBytes(
          data.path() / ("sword.dat" + std::to_string(slot)),
          sword_record::encode(slot <= full ? sword_tests::fullRecord(slot, 1, slot, "Common", 30) : SwordData{}));
  }
};

// Stored values one short of a goal, and the one more that reaches it.
struct GoalCase {
  // Counted from 1: goal 8 is element 7 of goals::all() and its state is stored under "Goal8".
  int goal;
  std::string shortOf, reaching;
  int rack = -1;  // rack places full with shortOf (reaching adds one), -1: none written
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoalCase; a failing case then prints as "goal 8" instead of raw bytes.
void PrintTo(const GoalCase& c, std::ostream* os) { *os << "goal " << c.goal; }

std::string kinds(int n) {  // n kinds of the collection found
  std::string s;
  for (int i = 0; i < n; ++i) {
    // Four grades to a sword: i = 12 gives 12 / 4 + 1 = 4 and 12 % 4 = 0, so Forged4Common.
    // kinds(13) therefore ends there, and kinds(20) ends at Forged5Epic.
    static const char* g[] = {"Common", "Uncommon", "Rare", "Epic"};
    s += "set pref Forged" + std::to_string(i / 4 + 1) + g[i % 4] + " 1\n";
  }
  return s;
}
// Gives each of the courses 1 to `level` the same n stars; a row adds its odd course out as a line
// of its own.
std::string stars(int level, int n) {
  std::string s;
  for (int l = 1; l <= level; ++l) s += "set pref Stars" + std::to_string(l) + " " + std::to_string(n) + "\n";
  return s;
}

class GoalTable : public GoalsTest, public ::testing::WithParamInterface<GoalCase> {};

}  // namespace

// Follows one stored key through its three values: 0 while the goal is open, 1 once it is reached,
// 2 after the reward is collected.
TEST_P(GoalTable, IsReachedExactlyAtItsTargetAndItsRewardIsCollectedOnce) {
  const GoalCase& c = GetParam();
  // Guards the index below and ties the table to the list: a goal added to the game fails here
  // until the count and a new row follow.
  ASSERT_EQ(goals::count(), 15);
  const goals::Goal& g = goals::all()[size_t(c.goal - 1)];
  std::string key = "Goal" + std::to_string(c.goal);
  if (c.rack >= 0) rack(c.rack);
  ASSERT_EQ(play(c.shortOf + "start 0_MainMenu\nframes 2\nexpect pref " + key + " 0"), 0) << lastError();
  EXPECT_LT(goals::progress(c.goal), g.target);
  if (c.rack >= 0) rack(c.rack + 1);
  // Reached while the game runs (the tracker watches the stored values), or at the next start.
  ASSERT_EQ(play(c.reaching + "frames 2\nstart 0_MainMenu\nframes 2\nexpect pref " + key + " 1"), 0) << lastError();
  EXPECT_EQ(goals::progress(c.goal), g.target);
  // Read just before the press, so the script checks the exact rise by g.reward. The second press
  // must leave the same sum and only change the message.
  int coins = _PlayerPrefs::GetCoins();
  ASSERT_EQ(play("click BtnGoals\nexpect active GoalsPanel\nclick BtnCollectGoal " + std::to_string(c.goal) +
                 "\nexpect pref " + key + " 2\nexpect pref Coins " + std::to_string(coins + g.reward) +
                 "\nclick BtnCollectGoal " + std::to_string(c.goal) + "\nexpect pref Coins " +
                 std::to_string(coins + g.reward) + "\nexpect text GoalsMessage \"Already collected.\""),
            0)
      << lastError();
  // A goal once reached stays so, whatever its count does after.
  restart();
  // For goal 8 this puts SwordsSold back from 10 to 9, yet the key stays 2 and progress still
  // reads as the target: a reached goal no longer depends on its count.
  ASSERT_EQ(play(c.shortOf + "start 0_MainMenu\nframes 2\nexpect pref " + key + " 2"), 0) << lastError();
  EXPECT_EQ(goals::progress(c.goal), g.target);
}

INSTANTIATE_TEST_SUITE_P(
    EveryGoal, GoalTable,
    ::testing::Values(GoalCase{1, "", "set pref Swords 1\n"},
                      GoalCase{2, "set pref Swords 9\n", "set pref Swords 10\n"},
                      GoalCase{3, kinds(13), "set pref Forged5Common 1\n"},
                      GoalCase{4, "set pref Forged2Epic 1\n", "set pref Forged2Rare 1\n"},
                      GoalCase{5, "set pref Forged4Rare 3\n", "set pref Forged1Epic 1\n"},
                      GoalCase{6, "set pref Forged3Common 1\nset pref Forged1Uncommon 1\nset pref Forged5Epic 2\n",
                               "set pref Forged4Rare 1\n"},
                      GoalCase{7, "", "", 23}, GoalCase{8, "set pref SwordsSold 9\n", "set pref SwordsSold 10\n"},
                      GoalCase{9, "set pref CoinsEarned 999\n", "set pref CoinsEarned 1000\n"},
                      GoalCase{10, kinds(19), kinds(20)},
                      GoalCase{11, "set pref M2Level 1\nset pref Stars2 3\n", "set pref Stars1 1\n"},
                      // A course won before stars were kept counts by the courses it opened.
                      GoalCase{12, stars(3, 1) + "set pref M2Level 4\n", "set pref M2Level 6\n"},
                      GoalCase{13, stars(9, 1) + "set pref M2Level 10\n", "set pref Stars10 1\n"},
                      GoalCase{14, stars(9, 3) + "set pref Stars10 2\n", "set pref Stars10 3\n"},
                      GoalCase{15, "set pref Owned3 0\n", "set pref Owned3 1\n"}),
    [](const ::testing::TestParamInfo<GoalCase>& p) { return "Goal" + std::to_string(p.param.goal); });

// The 5 coins make a wrong payout visible: neither the open goal 2 nor the unknown goal 99 may
// change them or mark goal 2.
TEST_F(GoalsTest, AnOpenGoalGivesNothingAndSaysSo) {
  ASSERT_EQ(play("set pref Coins 5\nstart 0_MainMenu\nframes 1\nclick BtnGoals\nclick BtnCollectGoal 2\n"
                 "expect pref Coins 5\nexpect pref Goal2 0\nexpect text GoalsMessage \"Reach this goal first.\"\n"
                 "call BtnCollectGoal 99\nexpect text GoalsMessage \"There is no such goal.\""),
            0)
      << lastError();
}

TEST_F(GoalsTest, AReachedGoalShowsItsToastClearOfOpenPanelsAndTheBadgeCountsRewardsWaiting) {
  auto toast = [&] {
    return findAny("GoalToast")->transform().find("Text")->gameObject().getComponent<ef::Text>()->text;
  };
  auto badge = [&] {
    return findAny("GoalsBadge")->transform().find("Count")->gameObject().getComponent<ef::Text>()->text;
  };
  // Goal 8 is stored as reached while the help panel is open, but its toast is held back until
  // BtnCancel closes the panel.
  ASSERT_EQ(
      play("set state Mode 1\nstart SwordMaking\nframes 2\nexpect inactive GoalToast\nexpect inactive GoalsBadge\n"
           "click BtnHelp\nset pref SwordsSold 10\nframes 2\nexpect pref Goal8 1\nexpect inactive GoalToast\n"
           "click BtnCancel\nframes 1\nexpect active GoalToast\nexpect active GoalsBadge"),
      0)
      << lastError();
  EXPECT_EQ(toast(), "Goal reached: Sell ten swords");
  EXPECT_EQ(badge(), "1");
  // By 3.1 seconds the first toast is gone. Ten swords then meet goals 1 and 2 together, which
  // share one toast; the badge reads 3 because goal 8 is still uncollected, and drops to 2 once it
  // is collected.
  ASSERT_EQ(play("wait 3.1\nexpect inactive GoalToast\nset pref Swords 10\nframes 2\nexpect active GoalToast"), 0)
      << lastError();
  EXPECT_EQ(toast(), "2 goals reached!") << "the first sword and ten swords at once";
  EXPECT_EQ(badge(), "3");
  ASSERT_EQ(play("click BtnGoals\nexpect inactive GoalToast\nclick BtnCollectGoal 8\nframes 1"), 0) << lastError();
  EXPECT_EQ(badge(), "2");
}
