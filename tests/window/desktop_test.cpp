// The window front end without a window: input mapping, focus, window sizing, screenshot names.
// (With a real window: tests/window/program/.)
#include <gtest/gtest.h>

#include <regex>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/desktop/window_input.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"
#include "tests/window/render_fixture.hpp"

using namespace ef;
using testing_support::WorldTest;

namespace {

TEST(DesktopInput, KeysMapToTheGamesKeys) {
  const std::pair<int, Key> table[] = {
      {GLFW_KEY_ESCAPE, Key::Back}, {GLFW_KEY_LEFT, Key::Left},   {GLFW_KEY_RIGHT, Key::Right},
      {GLFW_KEY_UP, Key::Up},       {GLFW_KEY_DOWN, Key::Down},   {GLFW_KEY_W, Key::W},
      {GLFW_KEY_A, Key::A},         {GLFW_KEY_S, Key::S},         {GLFW_KEY_D, Key::D},
      {GLFW_KEY_SPACE, Key::Space}, {GLFW_KEY_ENTER, Key::Enter}, {GLFW_KEY_KP_ENTER, Key::Enter},
      {GLFW_KEY_F12, Key::F12}};
  // Both Enter keys map to the one Key::Enter. The ASSERT stops the test before an empty optional
  // would be dereferenced.
  for (auto [glfwKey, key] : table) {
    auto k = app::keyFromGlfw(glfwKey);
    ASSERT_TRUE(k.has_value()) << glfwKey;
    EXPECT_EQ(*k, key) << glfwKey;
  }
  EXPECT_FALSE(app::keyFromGlfw(GLFW_KEY_Q).has_value());
  EXPECT_FALSE(app::keyFromGlfw(GLFW_KEY_UNKNOWN).has_value());
}

TEST(DesktopInput, CursorBecomesABottomLeftFramebufferPoint) {
  // A high-DPI window: 540 x 960 window units over 1080 x 1920 pixels.
  app::IntSize win{540, 960}, fb{1080, 1920};
  // Window y runs down and screen y runs up, so each point is scaled and then flipped: (135, 720)
  // doubles to (270, 1440), and 1920 - 1440 gives 480.
  EXPECT_EQ(app::cursorToScreen(0, 0, win, fb), Vec2(0, 1920));
  EXPECT_EQ(app::cursorToScreen(540, 960, win, fb), Vec2(1080, 0));
  EXPECT_EQ(app::cursorToScreen(135, 720, win, fb), Vec2(270, 480));
  EXPECT_EQ(app::cursorToScreen(10, 10, {540, 960}, {540, 960}), Vec2(10, 950));
  // With no size to divide by, the scale falls back to 1 and the flip still applies: 0 - 10 = -10.
  EXPECT_EQ(app::cursorToScreen(10, 10, {0, 0}, {0, 0}), Vec2(10, -10)) << "a minimised window does not divide by zero";
}

TEST(DesktopInput, FrameTimeIsClamped) {
  EXPECT_FLOAT_EQ(app::clampFrameSeconds(1.0 / 60.0), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(app::clampFrameSeconds(3.0), app::kMaxFrameSeconds);
  EXPECT_EQ(app::clampFrameSeconds(-0.5), 0.0f);
  // NaN compares false with everything, so a plain min and max could let it through; the expected
  // result is zero.
  EXPECT_EQ(app::clampFrameSeconds(std::nan("")), 0.0f);
}

TEST(DesktopWindow, WindowFitsTheScreenInItsShape) {
  struct Case {
    app::IntSize want, area;
    float scale;
    app::IntSize expect;
  };
  // The area is in pixels and the result in window units. The shrunk heights are nine tenths of
  // the area: 0.9 x 768 = 691, and at 2x scale 0.9 x 1440 = 1296 pixels, or 648 units. 960 is
  // under 0.9 x 1080 = 972, so that window keeps its size.
  const Case cases[] = {
      {{540, 960}, {1366, 768}, 1, {389, 691}},   // a small laptop: shrunk, portrait kept
      {{540, 960}, {1920, 1080}, 1, {540, 960}},  // fits as asked
      {{540, 960}, {2560, 1440}, 2, {365, 648}},  // 2x scale: 1080 x 1920 pixels do not fit
      {{540, 960}, {0, 0}, 1, {540, 960}},        // no monitor size known
  };
  for (const Case& c : cases) {
    app::IntSize got = app::fitWindowSize(c.want, c.area, c.scale);
    EXPECT_NEAR(got.height, c.expect.height, 1) << c.area.width << "x" << c.area.height << " @" << c.scale;
    // The width is checked through the shape, which leaves room for rounding to whole units.
    EXPECT_NEAR(double(got.width) / got.height, 540.0 / 960.0, 0.01);
  }
}

TEST_F(WorldTest, FocusLossStopsFramesAndLetsGo) {
  Input& input = world.service<Input>();
  input.keyEvent(Key::W, true);
  input.pointerPress();
  frames(1);
  ASSERT_TRUE(input.key(Key::W));
  ASSERT_TRUE(input.pointerHeld());
  app::FocusState focus;
  std::vector<bool> told;
  auto notify = [&](bool advancing) { told.push_back(advancing); };

  // The two optionals are focus and minimised, and nullopt leaves that part as it was. The result
  // is true only when advancing() changes.
  EXPECT_TRUE(app::applyFocus(focus, false, std::nullopt, input, notify));
  EXPECT_FALSE(focus.advancing());
  frames(1);
  EXPECT_FALSE(input.key(Key::W)) << "a key held while the window went away is released";
  EXPECT_FALSE(input.pointerHeld());
  // Minimised while away, then focused again while still minimised: no change to report.
  EXPECT_FALSE(app::applyFocus(focus, std::nullopt, true, input, notify));
  // Focus is back but the window is still minimised, and frames advance only when it is focused
  // and not minimised. Restoring it on the next line completes the pair.
  EXPECT_FALSE(app::applyFocus(focus, true, std::nullopt, input, notify));
  EXPECT_TRUE(app::applyFocus(focus, std::nullopt, false, input, notify));
  EXPECT_TRUE(focus.advancing());
  // Four calls but two notifications, one for the stop and one for the resume.
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

TEST(DesktopScreenshots, NamesCarryTheTime) {
  std::string name = app::screenshotFileName(std::time(nullptr));
  // regex_match must cover the whole name, so extra text at either end fails. Only the digit
  // counts are checked, not the time they spell.
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(emberforge-\d{8}-\d{6}\.png)"))) << name;
}

}  // namespace
