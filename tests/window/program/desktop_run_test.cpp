// The window front end with a real, visible window: frames run until the game asks to quit, and
// the headless screenshot writes the current frame.
#include <gtest/gtest.h>

#include <filesystem>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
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
#include "engine/ui/ui.hpp"
#include "tests/window/render_fixture.hpp"

using namespace ef;

// Both tests build a small scene in the fixture's world, hand it to a desktop front-end call and
// judge the outcome. The first passes hooks to the window loop and counts how often they are
// called. The second renders a still to a PNG in a temporary folder and reads its pixels back. The
// window run and the first screenshot are each followed by making the fixture's shared GL context
// current again, so later GL work does not depend on what those calls left current.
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
  // The count rises before it is compared, so polls 1 to 5 return false and the sixth returns
  // true: six polls around five frames, as checked below.
  hooks.quitRequested = [&](World&) { return ++polls > 5; };
  int code = app::runWindow(world, opts, hooks);
  window_testing::glEnvironment().context.makeCurrent();
  // A failure counts as a skip only if the window never opened; one after opening still fails the
  // next check.
  if (code != 0 && opened == 0) GTEST_SKIP() << "no window could be opened here";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(polls, 6);
  EXPECT_EQ(world.time().frameCount(), 5u);
  // The drawing surface is the framebuffer, in pixels, with its pixels per window unit.
  EXPECT_GT(seen.width, 0);
  EXPECT_NEAR(double(seen.width) / seen.height, 360.0 / 640.0, 0.02);
  EXPECT_GT(seen.dpiScale, 0.0f);
  // Dividing by the scale turns framebuffer pixels back into window units: 720 pixels at scale 2
  // are 360.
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
  rt->sizeOffset = {100, 100};
  rt->gameObject().addComponent<Image>()->color = Color(0, 0, 1, 1);
  frames(2);
  testing_support::TempDir dir;
  std::string path = (dir.path() / "shot.png").string();
  ASSERT_EQ(app::renderHeadlessScreenshot(world, path, 270, 480), 0);
  window_testing::glEnvironment().context.makeCurrent();
  int w = 0, h = 0, n = 0;
  // The final 3 forces three bytes per pixel whatever the file holds, and the stride in the lookup
  // below relies on that.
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
