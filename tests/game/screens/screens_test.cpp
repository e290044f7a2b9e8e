// The front-end screens played in-process: main menu, selection screens, fade, music keeper.
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/fx/bg_sound_controller.hpp"
#include "game/screens/fade_script.hpp"
#include "game/screens/main_menu.hpp"
#include "game/screens/selection.hpp"
#include "game/state/game_manager.hpp"
#include "tests/support/game_fixture.hpp"

using testing_support::GameTest;

// Drives the front-end screens through scripted clicks and keys, then checks what the player would
// see and hear: active popups, button images, click counts, music volume, the loading bar and the
// fade. Scripts run against one live world per test, so each line starts from the state the
// previous one left. Timed checks count frames at sixty to the second. Objects belonging to a
// scene have to be looked up again after a load, while the kept music object carries over.
class MainMenuTest : public GameTest {};

TEST_F(MainMenuTest, BackKeyHeldForManyFramesOpensTheExitDialogOnceAndNoReopensIt) {
  // Accept and Agree close the opening popups first, since the policy popup would otherwise hold
  // the back key.
  ASSERT_EQ(play("frames 1\nclick BtnAccept\nclick BtnAgree"), 0) << lastError();
  auto& input = world->service<ef::Input>();
  input.keyEvent(ef::Key::Back, true);
  frames(30);
  EXPECT_TRUE(find("Dailog"));
  EXPECT_EQ(play("expect active Dailog"), 0) << lastError();
  // The key is released and a frame passes before the dialog is closed, so the later back key
  // counts as a new press and not as the old one still held.
  input.keyEvent(ef::Key::Back, false);
  frames(1);
  ASSERT_EQ(play("click BtnNo\nexpect inactive Dailog\nkey back\nframes 1\nexpect active Dailog"), 0) << lastError();
}

TEST_F(MainMenuTest, SoundToggleSwapsTheButtonImageAndTheGlobalPause) {
  ASSERT_EQ(play("frames 1\nclick BtnAccept\nclick BtnAgree\nclick BtnSetting"), 0) << lastError();
  // The image is fetched once and its sprite read after each click, which shows that the toggle
  // changes the existing button in place. Two clicks make a round trip, so the pause, the state
  // flag and the picture must all come back together.
  auto* image = findAny("soundButton")->getComponent<ef::Image>();
  EXPECT_EQ(image->sprite, "sound_on");
  ASSERT_EQ(play("click BtnSoundHandle\nexpect audio-paused true\nexpect state sound false"), 0) << lastError();
  EXPECT_EQ(image->sprite, "sound_off");
  ASSERT_EQ(play("click BtnSoundHandle\nexpect audio-paused false\nexpect state sound true"), 0) << lastError();
  EXPECT_EQ(image->sprite, "sound_on");
}

TEST_F(MainMenuTest, SoundOffCarriesIntoModeSelectionUntilSwitchedOnInTheMenu) {
  // The pause has to outlast two scene loads, into mode selection and back. Neither load may clear
  // it; the second press of the sound button does.
  ASSERT_EQ(play("frames 1\nclick BtnAccept\nclick BtnAgree\nclick BtnSetting\nclick BtnSoundHandle\nclick BtnCross\n"
                 "click BtnPlay\nexpect scene 1_ModeSelection\nframes 2\nexpect audio-paused true\n"
                 "click BtnBack\nframes 2\nexpect scene 0_MainMenu\nexpect audio-paused true\n"
                 "click BtnSetting\nclick BtnSoundHandle\nexpect audio-paused false"),
            0)
      << lastError();
}

// Which menu operations speak: the popups' own switches stay silent, and so does the back key.
TEST_F(MainMenuTest, OnlyTheSpeakingButtonsPlayTheClick) {
  ASSERT_EQ(play("frames 1"), 0) << lastError();
  // playCount is a running total, so each case below compares the count before and after its own
  // lines.
  auto clicks = [&] { return world->service<ef::Audio>().playCount("Click"); };
  struct Case {
    const char* lines;
    int clicks;
  };
  // The rows share one running game and their order matters: each relies on the popups left open
  // or closed by the rows above. For example, the exit dialog opened by the back key is what
  // blocks the privacy policy in the next row. The two sound presses cancel out, leaving the sound
  // on for the later rows.
  const Case cases[] = {
      {"key back\nframes 1\nexpect inactive Dailog", 0},  // the policy popup holds the back key
      {"click BtnAccept", 1},
      {"click BtnNothanks", 1},
      {"click BtnSetting", 0},
      {"click BtnSoundHandle\nclick BtnSoundHandle", 0},
      {"key back\nframes 1\nexpect active Dailog", 0},
      {"call BtnPrivacyPolicy\nexpect inactive policy", 0},  // the exit dialog holds it too
      {"click BtnNo", 1},
      {"click BtnCross", 0},
      {"click BtnPrivacyPolicy\nexpect active policy", 1},
      {"click BtnDecline", 1},
      {"click RateUs\nexpect ads store 1", 1},
      {"call BtnAgree\nexpect inactive consent", 1},
  };
  for (const Case& c : cases) {
    int before = clicks();
    ASSERT_EQ(play(c.lines), 0) << c.lines << ": " << lastError();
    EXPECT_EQ(clicks() - before, c.clicks) << c.lines;
  }
}

class SelectionTest : public GameTest {};

// A play scene turns the kept music down to nothing; each menu screen turns it up again.
TEST_F(SelectionTest, EveryMenuScreenBringsTheMusicBackAfterAPlayScene) {
  for (const char* menu : {"0_MainMenu", "1_ModeSelection", "2_LevelSelection"}) {
    // Each menu is entered straight from the course. Going from menu to menu would find the volume
    // already at 1 and prove nothing about the second one.
    ASSERT_EQ(play("set state Mode 2\nstart Training\nframes 1"), 0) << lastError();
    auto* music = findAny("AudioSource")->getComponent<ef::AudioSource>();
    ASSERT_FLOAT_EQ(music->volume, 0.0f) << "the course should silence the music";
    ASSERT_EQ(play(std::string("start ") + menu + "\nframes 1"), 0) << lastError();
    EXPECT_FLOAT_EQ(findAny("AudioSource")->getComponent<ef::AudioSource>()->volume, 1.0f) << menu;
  }
}

// A locked level can be picked (with a click) but its start button is mute and does nothing.
TEST_F(SelectionTest, StartOnALockedLevelIsSilentAndStartsNothing) {
  // With M2Level at 2, level 2 can be started and level 3 is locked.
  ASSERT_EQ(play("set pref M2Level 2\nstart 2_LevelSelection\nframes 1"), 0) << lastError();
  auto clicks = [&] { return world->service<ef::Audio>().playCount("Click"); };
  // One baseline serves the whole test: picking level 3 makes 1 click, its start button adds 0,
  // then picking and starting level 2 adds 2, giving 3.
  int before = clicks();
  ASSERT_EQ(play("click BtnLevel 3"), 0) << lastError();
  EXPECT_EQ(clicks() - before, 1);
  // The wait gives a delayed load or ad time to appear, so their absence means something. The
  // stored choice must still read 1, not the picked 3.
  ASSERT_EQ(play("click BtnStart\nwait 3.5\nexpect inactive loading\nexpect ads interstitial 0\n"
                 "expect scene 2_LevelSelection\nexpect pref M2levelConditions 1"),
            0)
      << lastError();
  EXPECT_EQ(clicks() - before, 1);
  ASSERT_EQ(play("click BtnLevel 2\nclick BtnStart\nexpect pref M2levelConditions 2"), 0) << lastError();
  EXPECT_EQ(clicks() - before, 3);
}

TEST_F(SelectionTest, FillBarKeepsItsSceneValueUntilTheLoadBeginsThenFollowsProgressThenShowsOne) {
  boot("1_ModeSelection");
  ASSERT_EQ(play("frames 1\nclick BtnForge\nexpect state Mode 1"), 0) << lastError();
  // Held as a Ref and tested in the hook because the image belongs to the scene being left and may
  // be gone when the hook runs.
  ef::Ref<ef::Image> fill = findAny("filling")->getComponent<ef::Image>();
  std::vector<float> seen;
  // Read the bar after each frame's updates, before a scene switch at the frame's end.
  world->setAfterFrameHook([&] {
    if (fill) seen.push_back(fill->fillAmount());
  });
  // The cap of 400 frames keeps a load that never finishes from hanging the test; the scene check
  // below then reports it.
  for (int i = 0; i < 400 && world->scenes().activeName() == "1_ModeSelection"; ++i) frames(1);
  // The hook captures locals by reference, so it is removed before they go out of scope.
  world->setAfterFrameHook(nullptr);
  ASSERT_EQ(world->scenes().activeName(), "SwordMaking");
  // Four seconds at the scene's value (0); then progress + 0.1 rising over a few frames; then 1.
  ASSERT_GT(seen.size(), 240u);
  size_t firstMove = 0;
  while (firstMove < seen.size() && seen[firstMove] == 0.0f) ++firstMove;
  // Four seconds at sixty frames each give about 240 readings of 0; two frames of slack are
  // allowed.
  EXPECT_GE(firstMove, 238u) << "the bar moved before the load began";
  std::vector<float> tail(seen.begin() + long(firstMove), seen.end());
  // If the bar never moved, tail is empty, and this stops the test before tail.back() is reached.
  ASSERT_GE(tail.size(), 3u) << "the bar should follow the load over several frames";
  // The last reading is left out because it is the full bar. The earlier ones are progress + 0.1,
  // so they lie between 0.1 and 1 and must strictly rise.
  for (size_t i = 0; i + 1 < tail.size(); ++i) {
    EXPECT_GT(tail[i], 0.1f);
    EXPECT_LT(tail[i], 1.0f);
    if (i > 0) {
      EXPECT_GT(tail[i], tail[i - 1]);
    }
  }
  EXPECT_FLOAT_EQ(tail.back(), 1.0f) << "a finished load shows a full bar";
}

TEST_F(SelectionTest, ALevelOutsideOneToTenIsRefusedAndThePickStaysOnARealLevel) {
  // All ten levels are unlocked, so a refusal below comes from the range check and not from a
  // lock.
  ASSERT_EQ(play("set pref M2Level 10\nset pref M2levelConditions 3\nstart 2_LevelSelection"), 0) << lastError();
  LevelSelection* sel = nullptr;
  for (ef::GameObject* g : world->allObjects())
    if (auto* s = g->getComponent<LevelSelection>()) sel = s;
  ASSERT_NE(sel, nullptr);
  // 0 and 11 sit just outside the range on either side. The pick must stay at the stored 3, not be
  // clamped to 1 or 10.
  for (int bad : {0, -1, 11}) {
    sel->BtnLevel(bad);
    EXPECT_EQ(sel->pickedLevel(), 3) << bad;
  }
  ASSERT_EQ(play("expect active LevelOutline3\nclick BtnStart\nexpect pref M2levelConditions 3"), 0) << lastError();

  // A stored choice outside the levels picks level 1.
  ASSERT_EQ(play("set pref M2levelConditions 12\nstart 2_LevelSelection\nexpect active LevelOutline1"), 0)
      << lastError();
}

class FadeTest : public GameTest {};

TEST_F(FadeTest, FadeOutIsHalfwayAfterHalfItsTimeAndStandsStillWhileFrozen) {
  boot("SwordMaking");
  frames(1);
  ASSERT_NE(FadeScript::Static, nullptr);
  auto* group = FadeScript::Static->fadeImg->getComponent<ef::CanvasGroup>();
  FadeScript::Static->FadeOut();
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  // The fade lasts three seconds, or 180 frames: 90 frames leave 1 - 90/180 = 0.5, and 45 more
  // after the freeze leave 1 - 135/180 = 0.25.
  frames(90);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-3f);
  world->time().setTimeScale(0);
  frames(120);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-3f) << "the frozen period counts as no time";
  world->time().setTimeScale(1);
  frames(45);
  EXPECT_NEAR(group->alpha, 0.25f, 1e-3f);
  // A second fade-out restarts at opacity 1 and is clear three seconds after the last call.
  FadeScript::Static->FadeOut();
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  // After 179 of 180 frames a trace of opacity remains. Two more frames, not one, absorb rounding
  // in the summed frame times.
  frames(179);
  EXPECT_GT(group->alpha, 0.0f);
  frames(2);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(group->blocksInput);
}

TEST_F(FadeTest, FadeInBlocksInputWhileItRunsAndReleasesItAtTheEnd) {
  boot("SwordMaking");
  frames(1);
  auto* group = FadeScript::Static->fadeImg->getComponent<ef::CanvasGroup>();
  FadeScript::Static->FadeIn();
  EXPECT_TRUE(group->blocksInput);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  // 180 frames make the full three seconds and one spare covers rounding. The image ends fully
  // opaque yet lets input through, so blocking follows the running fade, not the opacity.
  frames(181);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_FALSE(group->blocksInput);
}

class MusicKeeperTest : public GameTest {};

TEST_F(MusicKeeperTest, OneMusicObjectSurvivesEveryLoadWithoutRestarting) {
  frames(2);
  BgSoundController* first = BgSoundController::Instance();
  ASSERT_NE(first, nullptr);
  auto* source = first->getComponent<ef::AudioSource>();
  ASSERT_TRUE(source->isPlaying());
  ASSERT_EQ(
      play(
          "click BtnAccept\nclick BtnAgree\nclick BtnPlay\nframes 2\nclick BtnBack\nframes 2\nexpect scene 0_MainMenu"),
      0)
      << lastError();
  EXPECT_EQ(BgSoundController::Instance(), first);
  int count = 0;
  // Counting by name catches a second copy that Instance() alone would not reveal, since it
  // returns just one keeper.
  for (auto* g : world->allObjects()) count += g->name() == "AudioSource";
  EXPECT_EQ(count, 1);
  EXPECT_GT(source->time(), 0.05f) << "the music played on";
  EXPECT_EQ(world->service<ef::Audio>().playCount("AudioSource"), 1) << "a copy's music never started";
}

TEST_F(MusicKeeperTest, TwoKeepersWakingInOneSceneLeaveTheFirst) {
  auto* a = world->createObject("KeeperA");
  a->addComponent<BgSoundController>();
  auto* b = world->createObject("KeeperB");
  b->addComponent<BgSoundController>();
  // Both new keepers are gone after this frame, so a and b must not be used again; the checks
  // search by name instead.
  frames(1);
  // The scene's own keeper woke first, so both of these went.
  EXPECT_EQ(findAny("KeeperA"), nullptr);
  EXPECT_EQ(findAny("KeeperB"), nullptr);
  ASSERT_NE(BgSoundController::Instance(), nullptr);
  EXPECT_EQ(BgSoundController::Instance()->gameObject().name(), "AudioSource");
}
