// The window front end: input mapping, focus, window sizing, the frame loop and screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "app/desktop/desktop.hpp"
#include "app/desktop/ground_probe.hpp"
#include "app/desktop/window_input.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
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
  EXPECT_EQ(app::cursorToScreen(0, 0, win, fb), Vec2(0, 1920));
  EXPECT_EQ(app::cursorToScreen(540, 960, win, fb), Vec2(1080, 0));
  EXPECT_EQ(app::cursorToScreen(135, 720, win, fb), Vec2(270, 480));
  EXPECT_EQ(app::cursorToScreen(10, 10, {540, 960}, {540, 960}), Vec2(10, 950));
  EXPECT_EQ(app::cursorToScreen(10, 10, {0, 0}, {0, 0}), Vec2(10, -10)) << "a minimised window does not divide by zero";
}

TEST(DesktopInput, FrameTimeIsClamped) {
  EXPECT_FLOAT_EQ(app::clampFrameSeconds(1.0 / 60.0), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(app::clampFrameSeconds(3.0), app::kMaxFrameSeconds);
  EXPECT_EQ(app::clampFrameSeconds(-0.5), 0.0f);
  EXPECT_EQ(app::clampFrameSeconds(std::nan("")), 0.0f);
}

TEST(DesktopWindow, WindowFitsTheScreenInItsShape) {
  struct Case {
    app::IntSize want, area;
    float scale;
    app::IntSize expect;
  };
  const Case cases[] = {
      {{540, 960}, {1366, 768}, 1, {389, 691}},   // a small laptop: shrunk, portrait kept
      {{540, 960}, {1920, 1080}, 1, {540, 960}},  // fits as asked
      {{540, 960}, {2560, 1440}, 2, {365, 648}},  // 2x scale: 1080 x 1920 pixels do not fit
      {{540, 960}, {0, 0}, 1, {540, 960}},        // no monitor size known
  };
  for (const Case& c : cases) {
    app::IntSize got = app::fitWindowSize(c.want, c.area, c.scale);
    EXPECT_NEAR(got.height, c.expect.height, 1) << c.area.width << "x" << c.area.height << " @" << c.scale;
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

  EXPECT_TRUE(app::applyFocus(focus, false, std::nullopt, input, notify));
  EXPECT_FALSE(focus.advancing());
  frames(1);
  EXPECT_FALSE(input.key(Key::W)) << "a key held while the window went away is released";
  EXPECT_FALSE(input.pointerHeld());
  // Minimised while away, then focused again while still minimised: no change to report.
  EXPECT_FALSE(app::applyFocus(focus, std::nullopt, true, input, notify));
  EXPECT_FALSE(app::applyFocus(focus, true, std::nullopt, input, notify));
  EXPECT_TRUE(app::applyFocus(focus, std::nullopt, false, input, notify));
  EXPECT_TRUE(focus.advancing());
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

TEST(DesktopScreenshots, NamesCarryTheTime) {
  std::string name = app::screenshotFileName(std::time(nullptr));
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(emberforge-\d{8}-\d{6}\.png)"))) << name;
}

TEST_F(WorldTest, ShadowsFindTheGroundThroughPhysics) {
  ef::gl::GroundQuery q = app::physicsGround();
  EXPECT_FALSE(q.below(world, {0, 5, 0}, 60).has_value()) << "no physics: nothing below";
  EXPECT_EQ(world.findService<Physics>(), nullptr) << "and asking made none";
  GameObject* shelf = world.createObject("Shelf");
  shelf->transform().setPosition({0, 0.75f, 0});
  shelf->addComponent<BoxCollider>(Vec3(4, 0.5f, 4));
  GameObject* mist = world.createObject("Mist");
  mist->transform().setPosition({0, 3, 0});
  mist->addComponent<BoxCollider>(Vec3(4, 1, 4))->setTrigger(true);
  GameObject* stone = world.createObject("Stone");
  stone->addComponent<Rigidbody>()->setKinematic(true);
  frames(1);
  std::optional<ef::gl::GroundHit> hit = q.below(world, {0, 5, 0}, 60);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, 1.0f, 1e-3) << "the shelf's top, through the trigger above it";
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3);
  EXPECT_FALSE(q.below(world, {0, 5, 0}, 2).has_value()) << "out of reach";
  EXPECT_TRUE(q.movesAlone(*stone));
  EXPECT_FALSE(q.movesAlone(*shelf));
}

// ---- with a display ----

class DesktopRun : public window_testing::RenderTest {};

TEST_F(DesktopRun, WindowRunsFramesUntilAskedToQuit) {
  window_testing::addCamera(world, {0, 1, -5}, {0, 1, 0});
  window_testing::addSun(world);
  window_testing::addBox(world, "Crate", {0, 1, 0}, {1, 1, 1}, Color::hex(0xd9653b));
  app::Options opts;
  opts.width = 360;
  opts.height = 640;
  int opened = 0, polls = 0;
  Screen seen;
  app::DesktopHooks hooks;
  hooks.windowOpened = [&](World& w) {
    ++opened;
    seen = w.screen();
  };
  hooks.quitRequested = [&](World&) { return ++polls > 5; };
  int code = app::runWindow(world, opts, hooks);
  window_testing::glEnvironment().context.makeCurrent();
  if (code != 0 && opened == 0) GTEST_SKIP() << "no window could be opened here";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(polls, 6);
  EXPECT_EQ(world.time().frameCount(), 5u);
  // The drawing surface is the framebuffer, in pixels, with its pixels per window unit.
  EXPECT_GT(seen.width, 0);
  EXPECT_NEAR(double(seen.width) / seen.height, 360.0 / 640.0, 0.02);
  EXPECT_GT(seen.dpiScale, 0.0f);
  EXPECT_NEAR(seen.width / seen.dpiScale, 360, 2);
}

TEST_F(DesktopRun, HeadlessScreenshotWritesTheCurrentFrame) {
  window_testing::addCamera(world, {0, 1, -5}, {0, 1, 0});
  window_testing::addSun(world);
  window_testing::addBox(world, "Wall", {0, 1, 2}, {30, 30, 1}, Color(1, 0, 0, 1))
      ->material()
      ->setShader(ShaderKind::Unlit);
  Canvas* c = uiCreateCanvas(world, "Hud");
  RectTransform* rt = uiCreateElement(c->gameObject(), "Badge");
  rt->setAnchors({0, 0}, {0, 0});
  rt->anchoredPosition = {100, 100};
  rt->sizeDelta = {100, 100};
  rt->gameObject().addComponent<Image>()->color = Color(0, 0, 1, 1);
  frames(2);
  testing_support::TempDir dir;
  std::string path = (dir.path() / "shot.png").string();
  ASSERT_EQ(app::renderHeadlessScreenshot(world, path, 270, 480), 0);
  window_testing::glEnvironment().context.makeCurrent();
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "a readable PNG";
  EXPECT_EQ(w, 270);
  EXPECT_EQ(h, 480);
  auto at = [&](int x, int yFromTop) { return px + (size_t(yFromTop) * size_t(w) + size_t(x)) * 3; };
  EXPECT_GT(at(135, 100)[0], 230) << "the red wall";
  // The badge sits 100 reference pixels from the bottom-left: 25 pixels at a quarter size.
  const unsigned char* badge = at(25, 480 - 25);
  EXPECT_LT(badge[0], 30);
  EXPECT_GT(badge[2], 230) << "rows run top to bottom, so the badge is at the bottom";
  stbi_image_free(px);
  EXPECT_NE(app::renderHeadlessScreenshot(world, path, 0, 100), 0);
  EXPECT_NE(app::renderHeadlessScreenshot(world, (dir.path() / "no/such/folder/x.png").string(), 50, 50), 0);
}

}  // namespace
