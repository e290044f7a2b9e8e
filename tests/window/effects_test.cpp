// The effects as the player sees them: two pictures a few tenths of a second apart differ where
// the effect is (a pulsing button, a sliding panel, a page turning) and stay the same over the
// parts of the screen that hold still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/rect_transform.hpp"
#include "tests/support/game_fixture.hpp"
#include "tests/window/render_fixture.hpp"

using testing_support::GameTest;
using window_testing::RenderedImage;

namespace {

class EffectPictures : public GameTest {
 protected:
  // The pictures are drawn at the headless screen's size, so layout pixels are picture pixels.
  bool shot(RenderedImage& img) {
    std::string why;
    if (window_testing::renderWorld(*world, 1080, 1920, img, why)) return true;
    skipWhy = why;
    return false;
  }
  ef::Rect rectOf(const std::string& name) {
    ef::GameObject* g = find(name);
    EXPECT_NE(g, nullptr) << name;
    auto* rt = g ? g->getComponent<ef::RectTransform>() : nullptr;
    return rt ? rt->screenRect() : ef::Rect{};
  }
  // A descendant by its path under a named object ("HelpPanel", "Body/Title").
  ef::Rect rectAt(const std::string& root, const std::string& path) {
    ef::GameObject* g = find(root);
    ef::Transform* t = g ? g->transform().find(path) : nullptr;
    EXPECT_NE(t, nullptr) << root << "/" << path;
    auto* rt = t ? t->gameObject().getComponent<ef::RectTransform>() : nullptr;
    return rt ? rt->screenRect() : ef::Rect{};
  }
  static ef::Rect grown(const ef::Rect& r, float by) {
    return {r.x - r.width * by, r.y - r.height * by, r.width * (1 + 2 * by), r.height * (1 + 2 * by)};
  }
  std::string skipWhy;
};

TEST_F(EffectPictures, ThePlayButtonPulsesWhileTheRestOfTheMenuHoldsStill) {
  ASSERT_EQ(play("set pref Policy 1\nset pref ConsentSet 1\nstart 0_MainMenu\nframes 60"), 0) << lastError();
  RenderedImage a, b;
  if (!shot(a)) GTEST_SKIP() << skipWhy;
  frames(15);
  ASSERT_TRUE(shot(b));
  ef::Rect playRect = rectOf("PlayButton");
  EXPECT_GT(a.differenceIn(b, grown(playRect, 0.08f)), 4.0) << "the button changed size";
  for (const char* still : {"SettingsButton", "SettingsButtonLabel", "PrivacyButton", "PrivacyButtonLabel", "Title"})
    EXPECT_LT(a.differenceIn(b, rectOf(still)), 0.5) << still;
}

TEST_F(EffectPictures, TheSettingsPanelSlidesInOverAStillScreen) {
  ASSERT_EQ(play("set pref Policy 1\nset pref ConsentSet 1\nstart 0_MainMenu\nframes 60\nclick BtnSetting\nframes 2"),
            0)
      << lastError();
  RenderedImage a, b, settled;
  if (!shot(a)) GTEST_SKIP() << skipWhy;
  frames(12);  // 0.2 s later
  ASSERT_TRUE(shot(b));
  frames(90);
  ASSERT_TRUE(shot(settled));
  // Where the panel comes to rest: still on its way in both pictures, there at the end.
  ef::Rect body = rectAt("settingPopup", "Body");
  EXPECT_GT(a.differenceIn(b, body), 8.0) << "the panel moved between the two pictures";
  EXPECT_GT(b.differenceIn(settled, body), 4.0) << "and was not yet home";
  EXPECT_LT(a.differenceIn(b, {0, 0, 1080, std::min(body.y, 380.0f) - 10}), 0.5)
      << "the foot of the screen under the dim layer holds still";
}

TEST_F(EffectPictures, APageOfTheHelpBookFoldsOverInsteadOfCutting) {
  ASSERT_EQ(play("start SwordMaking\nframes 30\nclick BtnHelp\nframes 10\nclick BtnRight\nframes 8"), 0) << lastError();
  RenderedImage a, b, done;
  if (!shot(a)) GTEST_SKIP() << skipWhy;
  frames(18);  // 0.3 s later, still turning
  ASSERT_TRUE(shot(b));
  frames(40);
  ASSERT_TRUE(shot(done));
  ef::Rect pages = rectOf("Pages");
  ef::Rect left{pages.x, pages.y, pages.width / 2, pages.height};
  ef::Rect right{pages.x + pages.width / 2, pages.y, pages.width / 2, pages.height};
  EXPECT_GT(a.differenceIn(b, pages), 3.0) << "the page moved between the two pictures";
  // Mid-turn neither half is yet the new spread: the leaf still lies on one side or the other.
  EXPECT_GT(a.differenceIn(done, right), 3.0) << "the leaf over the right page";
  EXPECT_GT(b.differenceIn(done, left), 3.0) << "the new left page still unfolding";
  for (const char* still : {"PauseButton", "InventoryButton", "ShopButton"})
    EXPECT_LT(a.differenceIn(b, rectOf(still)), 0.5) << still;
  EXPECT_LT(a.differenceIn(b, rectAt("HelpPanel", "Body/Title")), 0.5) << "the book's title";
}

}  // namespace
