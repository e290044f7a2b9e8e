// The menu scenes as built: the sound switch shows the sound as it is, and a loading screen's
// tip speaks of where it leads.
#include <gtest/gtest.h>

#include "engine/core/transform.hpp"
#include "engine/ui/graphic.hpp"
#include "game/state/game_manager.hpp"
#include "tests/support/game_fixture.hpp"

using testing_support::GameTest;

namespace {

class MenusTest : public GameTest {
 protected:
  std::string label(const std::string& under, const char* name) {
    ef::Transform* t = findAny(under)->transform().find(name);
    return t ? t->gameObject().getComponent<ef::Text>()->text : "";
  }
};

TEST_F(MenusTest, TheSoundSwitchShowsTheSoundAsItIsWhenTheMenuOpens) {
  ASSERT_EQ(play("set pref Policy 1\nset pref ConsentSet 1\nstart 0_MainMenu\nframes 2\nclick BtnSetting"), 0)
      << lastError();
  auto picture = [&] { return findAny("soundButton")->getComponent<ef::Image>()->sprite; };
  auto words = [&] { return findAny("SoundLabel")->getComponent<ef::Text>()->text; };
  EXPECT_EQ(picture(), "sound_on");
  EXPECT_EQ(words(), "Sound on");
  ASSERT_EQ(play("click BtnSoundHandle\nframes 1"), 0) << lastError();
  EXPECT_EQ(picture(), "sound_off");
  EXPECT_EQ(words(), "Sound off");
  // Back to the menu with the sound off: the switch opens on the off picture.
  ASSERT_EQ(play("start 0_MainMenu\nframes 2\nclick BtnSetting\nframes 1"), 0) << lastError();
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

}  // namespace
