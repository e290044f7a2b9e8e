// A run of a real course: the countdown, time running out, shots, falling off, and the level
// chosen when the stored one does not exist.
#include "engine/character/character_health.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/play/time_handler.hpp"
#include "game/training/health_controller.hpp"
#include "game/training/training_run.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

class RunTest : public testing_support::GameTest {
 protected:
  void level(int n) {
    ASSERT_EQ(play("set state Mode 2\nset pref M2Level 10\nset pref M2levelConditions " + std::to_string(n) +
                   "\nstart Training"),
              0)
        << lastError();
    runner = find("Player");
    ASSERT_NE(runner, nullptr);
  }
  ef::CharacterHealth& health() const { return *runner->getComponent<ef::CharacterHealth>(); }
  static TimeHandler& clock() { return *TimeHandler::Static; }
  ef::GameObject* runner = nullptr;
};

}  // namespace

TEST_F(RunTest, TheCountdownStartsWhenTheRunnerSetsOffAndStopsAtTheFinish) {
  level(1);
  ASSERT_EQ(play("wait 2\nexpect text timer \"00:59\"\nexpect field TrainingRun TrainingRun.started false"), 0)
      << lastError();
  ASSERT_EQ(play("stick 0 1 1\nexpect field TrainingRun TrainingRun.started true"), 0) << lastError();
  EXPECT_TRUE(clock().startTime);
  EXPECT_LT(clock().countForTests(), 59);
  ASSERT_EQ(play("move Player Finish\nframes 2\nexpect field Player PlayerCollision.isFinish true"), 0) << lastError();
  float left = clock().countForTests();
  ASSERT_EQ(play("wait 2"), 0);
  EXPECT_FALSE(clock().startTime);
  EXPECT_FLOAT_EQ(clock().countForTests(), left) << "the time that was left stays on the label";
}

TEST_F(RunTest, WhenTimeRunsOutTheBannerShowsAndTheLevelFails) {
  level(2);
  ASSERT_EQ(play("stick 0 1 0.3"), 0) << lastError();
  clock().setCountForTests(1.5f);
  ASSERT_EQ(play("wait 0.6\nexpect active timerPopup\nexpect text TimesUpText \"Time's up\"\nexpect popup 1 shown\n"
                 "expect state gameover true\nexpect state timeover false\nexpect timescale 0"),
            0)
      << lastError();
}

TEST_F(RunTest, ShotsCostTheirShareOfTheBarAndTheOneThatEmptiesItIsFatal) {
  level(4);
  ASSERT_EQ(play("frames 2"), 0);
  ef::Vec3 at = runner->transform().position();
  health().damage(10, at, ef::Vec3(0, 0, -60));
  ASSERT_EQ(play("frames 1\nexpect field HealthBar Image.fillAmount 0.9 1e-4"), 0) << lastError();
  HealthController::Static->decreaseBy(0.85f);
  health().damage(10, at, ef::Vec3(0));
  ASSERT_EQ(play("frames 2\nexpect field HealthBar Image.fillAmount 0\nexpect field Player CharacterHealth.dead true"),
            0)
      << lastError();
  EXPECT_EQ(play("wait 3.8\nexpect popup 1 hidden"), 0) << lastError();
  EXPECT_EQ(play("wait 0.3\nexpect popup 1 shown"), 0) << lastError();
}

TEST_F(RunTest, ARunnerWhoFallsOffTheCourseStopsUnderTheWaterAndFails) {
  level(3);
  ASSERT_EQ(play("move Player 80 -6 10\nframes 2\nexpect field TrainingRun TrainingRun.fallen true\n"
                 "expect field Player CharacterHealth.dead true"),
            0)
      << lastError();
  EXPECT_TRUE(runner->getComponent<ef::Rigidbody>()->isKinematic()) << "it does not fall for ever";
  float y = runner->transform().position().y;
  ASSERT_EQ(play("wait 1.1\nexpect popup 1 shown"), 0) << lastError();
  EXPECT_FLOAT_EQ(runner->transform().position().y, y);
}

TEST_F(RunTest, AStoredLevelThatDoesNotExistPlaysLevelOne) {
  for (const char* stored : {"0", "11", "-4"}) {
    ASSERT_EQ(play(std::string("set state Mode 2\nset pref M2levelConditions ") + stored +
                   "\nstart Training\nexpect active Level1\nexpect inactive Level10\n"
                   "expect pref M2levelConditions 1\nexpect text LevelText \"Level 1\""),
              0)
        << stored << ": " << lastError();
  }
}
