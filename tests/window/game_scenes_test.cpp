// Each of the game's five scenes drawn to a picture: a real picture (many colours, not one
// flat fill), and a known button's area in that button's colour; and a training course with
// its obstacles in their colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"
#include "scenes/kit.hpp"
#include "tests/support/game_fixture.hpp"
#include "tests/window/render_fixture.hpp"

using testing_support::GameTest;

namespace {

struct SceneCase {
  const char* scene;
  const char* setup;      // script lines run before the picture
  const char* operation;  // a button of the scene
  ef::Color color;        // its colour
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.scene; }

window_testing::Rgb rgb8(ef::Color c) {
  auto ch = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {ch(c.r), ch(c.g), ch(c.b)};
}

class GameScenePicture : public GameTest, public ::testing::WithParamInterface<SceneCase> {};

}  // namespace

TEST_P(GameScenePicture, DrawsARealPictureWithTheButtonInItsColour) {
  const SceneCase& c = GetParam();
  std::string lines =
      std::string("set pref Policy 1\nset pref ConsentSet 1\n") + c.setup + "start " + c.scene + "\nframes 30\n";
  ASSERT_EQ(play(lines), 0) << lastError();
  window_testing::RenderedImage img;
  std::string why;
  if (!window_testing::renderWorld(*world, 1080, 1920, img, why)) GTEST_SKIP() << why;
  if (const char* dir = std::getenv("EF_TEST_PICTURES")) img.save(std::string(dir) + "/" + c.scene + ".png");

  EXPECT_GT(img.distinctColors(), 2000u) << "a flat or nearly flat picture";

  ef::Button* b = world->service<ef::UiSystem>().findButton(c.operation);
  ASSERT_NE(b, nullptr) << c.operation;
  ef::Rect r = b->getComponent<ef::RectTransform>()->screenRect();
  // A strip inside the left edge, clear of the rounded corners, the icon and the caption.
  ef::Rect strip{r.x + r.width * 0.04f, r.y + r.height * 0.35f, r.width * 0.06f, r.height * 0.3f};
  window_testing::Rgb want = rgb8(c.color);
  window_testing::Rgb got = img.meanIn(strip);
  EXPECT_GT(img.fractionNear(strip, want, 24), 0.8)
      << c.operation << ": expected about (" << want.r << ", " << want.g << ", " << want.b << "), got (" << got.r
      << ", " << got.g << ", " << got.b << ")";
}

INSTANTIATE_TEST_SUITE_P(Scenes, GameScenePicture,
                         ::testing::Values(SceneCase{"0_MainMenu", "", "BtnPlay", scenes::Palette::ember},
                                           SceneCase{"1_ModeSelection", "", "BtnForge", scenes::Palette::ember},
                                           SceneCase{"2_LevelSelection", "", "BtnStart", scenes::Palette::ember},
                                           SceneCase{"SwordMaking", "", "BtnPause", scenes::Palette::slate},
                                           SceneCase{"Training", "set state Mode 2\nset pref M2levelConditions 1\n",
                                                     "BtnHealth", scenes::Palette::brick}),
                         [](const ::testing::TestParamInfo<SceneCase>& p) {
                           std::string n = p.param.scene;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

namespace {

// Hue (degrees) of a strongly coloured pixel, or -1 for greys, darks and washed-out colours.
float hueOf(window_testing::Rgb c) {
  float r = float(c.r) / 255, g = float(c.g) / 255, b = float(c.b) / 255;
  float hi = std::max({r, g, b}), lo = std::min({r, g, b});
  if (hi < 0.2f || hi - lo < 0.35f * hi) return -1;
  float d = hi - lo, h = 0;
  if (hi == r)
    h = std::fmod((g - b) / d, 6.0f);
  else if (hi == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  h *= 60;
  return h < 0 ? h + 360 : h;
}

class CoursePicture : public GameTest {};

}  // namespace

// The last course seen from its start: the boards, the water, and obstacles in their own
// colours (striped red barriers, yellow sweepers, the violet crusher, orange whirls).
TEST_F(CoursePicture, ACourseShowsItsObstaclesInTheirColours) {
  ASSERT_EQ(play("set pref Policy 1\nset pref ConsentSet 1\nset state Mode 2\nset pref M2Level 10\n"
                 "set pref M2levelConditions 10\nstart Training\nframes 90\n"),
            0)
      << lastError();
  window_testing::RenderedImage img;
  std::string why;
  if (!window_testing::renderWorld(*world, 540, 960, img, why)) GTEST_SKIP() << why;
  if (const char* dir = std::getenv("EF_TEST_PICTURES")) img.save(std::string(dir) + "/course.png");
  EXPECT_GT(img.distinctColors(), 3000u);
  struct Family {
    const char* what;
    float from, to;  // hue range, degrees (from > to wraps through 0)
  };
  const Family families[] = {{"red barriers", 345, 12},
                             {"wooden boards", 20, 40},
                             {"yellow bars", 42, 60},
                             {"blue water", 195, 215},
                             {"violet crusher", 255, 285}};
  size_t counts[5] = {};
  // Below the heads-up bar at the top (its heart buttons are red too).
  for (int y = 0; y < img.height - 200; ++y)
    for (int x = 0; x < img.width; ++x) {
      float h = hueOf(img.at(x, y));
      if (h < 0) continue;
      for (size_t i = 0; i < 5; ++i) {
        const Family& f = families[i];
        counts[i] += f.from < f.to ? (h >= f.from && h < f.to) : (h >= f.from || h < f.to);
      }
    }
  for (size_t i = 0; i < 5; ++i) EXPECT_GT(counts[i], 200u) << families[i].what;
}
