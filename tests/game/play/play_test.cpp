// Level setup and the countdown, played in-process.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/render_world.hpp"
#include "game/fx/bg_sound_controller.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/time_handler.hpp"
#include "game/state/game_manager.hpp"
#include "tests/support/game_fixture.hpp"

using testing_support::GameTest;

class LevelSetupTest : public GameTest {};

TEST_F(LevelSetupTest, TrainingLevelActivatesOnlyItsLayoutAndPutsThePlayerOnItsMarker) {
  // M2levelConditions picks the course within the Training scene, so 3 here must match the layout
  // and the StartPosition3 marker checked below.
  ASSERT_EQ(play("set state Mode 2\nset pref M2Level 3\nset pref M2levelConditions 3\nstart Training\nframes 1"), 0)
      << lastError();
  for (int level = 1; level <= 10; ++level) {
    ef::GameObject* layout = findAny("Level" + std::to_string(level));
    ASSERT_NE(layout, nullptr);
    // All ten layouts are checked, since a second one left on would put two courses in the scene
    // at once. findAny returns a layout even while it is switched off.
    EXPECT_EQ(layout->switchedOn(), level == 3) << "level " << level;
  }
  ef::GameObject* marker = findAny("StartPosition3");
  ef::GameObject* player = Game_Controller::Static->player.get();
  ASSERT_TRUE(marker && player);
  // Placed on the marker; the character's body then settles its few centimetres onto the ground.
  ef::Vec3 p = player->transform().localPosition(), m = marker->transform().localPosition();
  EXPECT_NEAR(p.x, m.x, 1e-3f);
  EXPECT_NEAR(p.z, m.z, 1e-3f);
  EXPECT_NEAR(p.y, m.y, 0.06f);
  EXPECT_TRUE(
      ef::sameRotation(player->transform().rotation(), ef::eulerToQuat(marker->transform().localEuler()), 1e-3f));
}

// The same scene is loaded as for a course, but in Mode 1 no layout may be switched on.
TEST_F(LevelSetupTest, ForgeModeMovesNothingAndOpensNoLayout) {
  ASSERT_EQ(play("start Training\nframes 1"), 0) << lastError();  // Mode is 1 in a new process
  for (int level = 1; level <= 10; ++level) EXPECT_FALSE(findAny("Level" + std::to_string(level))->switchedOn());
}

TEST_F(LevelSetupTest, SkyTurnsOneDegreePerSecondOfGameTimeInTraining) {
  ASSERT_EQ(play("set state Mode 2\nset pref M2levelConditions 1\nstart Training\nwait 2"), 0) << lastError();
  auto& sky = world->service<ef::RenderWorld>().settings().skybox;
  ASSERT_TRUE(sky);
  // At one degree a second the angle in degrees and the game time in seconds are the same number,
  // so they can be compared directly, with 0.03 to spare.
  float a = sky->getFloat("_Rotation");
  EXPECT_NEAR(a, float(world->time().time()), 0.03f);
  world->time().setTimeScale(0);
  frames(60);
  EXPECT_FLOAT_EQ(sky->getFloat("_Rotation"), a) << "frozen: no physics steps, no turning";
}

class CountdownTest : public GameTest {
 protected:
  TimeHandler* timer = nullptr;
  void SetUp() override {
    GameTest::SetUp();
    boot("Training");
    frames(1);
    timer = TimeHandler::Static;
    // Static is read only after the scene has run a frame. If it is still null, the fatal failure
    // keeps the test bodies from using a null timer.
    ASSERT_NE(timer, nullptr);
  }
};

TEST(CountdownFormat, MinutesAndSecondsWithTwoDigits) {
  struct Case {
    float count;
    const char* text;
  };
  // Both parts round down: 61.5 gives 1 minute and 1 second. Below zero that shows: -0.5 / 60 and
  // -0.5 both round down to -1, where cutting off the fraction would give 00:00.
  for (const Case& c : {Case{59, "00:59"}, Case{30.7f, "00:30"}, Case{0.987f, "00:00"}, Case{61.5f, "01:01"},
                        Case{600, "10:00"}, Case{-0.5f, "-01:-01"}})
    EXPECT_EQ(formatCountdown(c.count), c.text) << c.count;
}

TEST_F(CountdownTest, StandsStillUntilStartedAndWhileFrozen) {
  const std::string before = timer->timer->text;
  frames(30);
  EXPECT_EQ(timer->timer->text, before);
  EXPECT_FLOAT_EQ(timer->countForTests(), 59);
  timer->startTime = true;
  // One frame takes the count just under 59, and rounding down turns that into 58 at once.
  frames(1);
  EXPECT_EQ(timer->timer->text, "00:58");
  world->time().setTimeScale(0);
  float c = timer->countForTests();
  frames(30);
  EXPECT_FLOAT_EQ(timer->countForTests(), c);
}

TEST_F(CountdownTest, LastRunningFrameShowsZeroAndTheNextEndsIt) {
  // The first frame starts at 1.02 and leaves 0.987, which reads 00:00 though the countdown still
  // runs. The second starts below 1 and ends it. Fixed steps of 0.033 keep these numbers exact, so
  // a change to the step or the start value can move the end to another frame.
  timer->setCountForTests(1.02f);
  timer->startTime = true;
  world->frame(0.033f);
  EXPECT_EQ(timer->timer->text, "00:00");
  EXPECT_FALSE(timer->timeover);
  world->frame(0.033f);
  EXPECT_TRUE(timer->timeover);
  EXPECT_FALSE(timer->startTime);
  EXPECT_EQ(timer->timer->text, "00:00") << "ending does not touch the label";
  EXPECT_FALSE(GameManager::Instance().timeover) << "the record's flag is not the countdown's";
}

class BackgroundVolumeTest : public GameTest {};

// The kept music object is the one both the menus and the play scenes reach by name: a play scene
// silences it while a fresh copy is on its way out, and the menu turns it up again.
TEST_F(BackgroundVolumeTest, PlayScenesSilenceTheKeptMusicAndTheMenuRestoresIt) {
  frames(2);
  // Both pointers are kept across every scene change below. They stay usable only because the kept
  // object outlives its scene, so its identity is checked again in each play scene before the
  // volume is read.
  BgSoundController* keeper = BgSoundController::Instance();
  ASSERT_NE(keeper, nullptr);
  auto* music = keeper->getComponent<ef::AudioSource>();
  ASSERT_NE(music, nullptr);
  EXPECT_FLOAT_EQ(music->volume, 1);
  for (const char* scene : {"SwordMaking", "Training"}) {
    ASSERT_EQ(play(std::string("start ") + scene + "\nframes 2"), 0) << lastError();
    ASSERT_EQ(BgSoundController::Instance(), keeper) << scene;
    EXPECT_FLOAT_EQ(music->volume, 0) << scene;
    // Playing on at volume 0 lets the menu bring the music back by volume alone, with no new start
    // of the clip.
    EXPECT_TRUE(music->isPlaying()) << scene << ": silenced, not stopped";
    ASSERT_EQ(play("start 0_MainMenu\nframes 2"), 0) << lastError();
    EXPECT_FLOAT_EQ(music->volume, 1) << "back from " << scene;
  }
}
