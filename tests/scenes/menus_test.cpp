// The menu scenes as built: the sound switch shows the sound as it is, a loading screen's tip
// speaks of where it leads, and the level selection shows the courses' stars.
#include <gtest/gtest.h>

#include "engine/core/transform.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/state/game_manager.hpp"
#include "tests/support/game_fixture.hpp"

using testing_support::GameTest;

namespace {

class MenusTest : public GameTest {
 protected:
  // Gives the text of `name` looked up from `under`, or an empty string when it is not found, so a
  // search for a word in it fails as an ordinary check. `under` must exist and a found object must
  // carry a Text, as both are dereferenced directly.
  std::string label(const std::string& under, const char* name) {
    ef::Transform* t = findAny(under)->transform().find(name);
    return t ? t->gameObject().getComponent<ef::Text>()->text : "";
  }
};

TEST_F(MenusTest, TheSoundSwitchShowsTheSoundAsItIsWhenTheMenuOpens) {
  ASSERT_EQ(play("set pref Policy 1\nset pref ConsentSet 1\nstart 0_MainMenu\nframes 2\nclick BtnSetting"), 0)
      << lastError();
  // Both lambdas look their object up by name at each call, so they still serve after the second
  // start below without keeping a pointer from before it.
  auto picture = [&] { return findAny("soundButton")->getComponent<ef::Image>()->sprite; };
  auto words = [&] { return findAny("SoundLabel")->getComponent<ef::Text>()->text; };
  EXPECT_EQ(picture(), "sound_on");
  EXPECT_EQ(words(), "Sound on");
  ASSERT_EQ(play("click BtnSoundHandle\nframes 1"), 0) << lastError();
  EXPECT_EQ(picture(), "sound_off");
  EXPECT_EQ(words(), "Sound off");
  // Back to the menu with the sound off: the switch opens on the off picture.
  ASSERT_EQ(play("start 0_MainMenu\nframes 2\nclick BtnSetting\nframes 1"), 0) << lastError();
  // Stops here unless the setting is still off after the restart; otherwise the two checks below
  // would not test a menu opened with the sound off.
  ASSERT_FALSE(GameManager::Instance().sound);
  EXPECT_EQ(picture(), "sound_off");
  EXPECT_EQ(words(), "Sound off");
}

TEST_F(MenusTest, TheModeLoadingScreensTipIsAboutTheModeBeingLoaded) {
  ASSERT_EQ(play("start 1_ModeSelection\nframes 2\nclick BtnForge"), 0) << lastError();
  EXPECT_NE(label("loadingMenu", "Tip").find("minerals"), std::string::npos) << label("loadingMenu", "Tip");
  ASSERT_EQ(play("start 1_ModeSelection\nframes 2\nclick BtnMode 2\nclick BtnTrain"), 0) << lastError();
  EXPECT_NE(label("loadingMenu", "Tip").find("hurdle"), std::string::npos) << label("loadingMenu", "Tip");
}

TEST_F(MenusTest, TheLevelSelectionShowsEachCoursesStarsAndTheirTotal) {
  // The stored stars add up to 3 + 2 + 1 + 3 = 9, the first number of the total. Stars4 is not
  // set, so its row must light 0.
  ASSERT_EQ(play("set pref M2Level 4\nset pref Stars1 3\nset pref Stars2 2\nset pref Stars3 1\nset pref Stars9 3\n"
                 "start 2_LevelSelection\nframes 2\nexpect text StarsTotal \"9/30\"\n"
                 "expect field LevelStars1 LevelStars.lit 3\nexpect field LevelStars2 LevelStars.lit 2\n"
                 "expect field LevelStars4 LevelStars.lit 0\nexpect field LevelStars10 LevelStars.level 10"),
            0)
      << lastError();
  auto lit = [&](int level) {
    int n = 0;
    // A star counts as lit only with the "star" sprite and an alpha above 0.9, so a faded one adds
    // 0.
    for (ef::Image* star : findAny("LevelStars" + std::to_string(level))->getComponentsInChildren<ef::Image>(true))
      n += star->sprite == "star" && star->color.a > 0.9f;
    return n;
  };
  EXPECT_EQ(lit(1), 3);
  EXPECT_EQ(lit(3), 1);
  EXPECT_EQ(lit(9), 3) << "stars stored for a locked course still show";
  EXPECT_EQ(lit(5), 0);
  // Each row of stars sits under its own button, clear of the next one.
  for (int level = 1; level <= 8; ++level) {
    auto rect = [&](const std::string& name) { return findAny(name)->getComponent<ef::RectTransform>()->screenRect(); };
    ef::Rect button = rect("LevelButton" + std::to_string(level)), stars = rect("LevelStars" + std::to_string(level));
    // The button two levels on is taken as the one underneath, which is why the loop ends at 8:
    // its neighbour is LevelOutline10.
    ef::Rect below = rect("LevelOutline" + std::to_string(level + 2));
    // Screen y grows upward here: the top edge of the stars must stay under the button's bottom
    // edge, and touching fails.
    EXPECT_LT(stars.y + stars.height, button.y) << level;
    EXPECT_GT(stars.y, below.y + below.height) << level;
  }
}

}  // namespace
