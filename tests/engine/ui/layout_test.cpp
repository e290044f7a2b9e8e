// Rect layout: anchors, pivots, the screen scale rule and world canvases.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.hpp"

using namespace ef;
using ui_testing::UiTest;

namespace {

void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

}  // namespace

TEST(CanvasScale, WholeReferenceLayoutAlwaysFits) {
  struct Case {
    int w, h;
    float scale;
  };
  const Case cases[] = {{1080, 1920, 1},       {540, 960, 0.5f},         {1080, 2400, 1},
                        {1920, 1080, 0.5625f}, {720, 1920, 2.0f / 3.0f}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(canvasScaleFactor(Screen{c.w, c.h}), c.scale) << c.w << "x" << c.h;
}

TEST_F(UiTest, AnchorsAndPivotsLayOutTheSameOnDifferentScreens) {
  // A corner badge: top-right anchor, pivot at its own top-right corner.
  RectTransform* badge = uiCreateElement(canvas->gameObject(), "Badge");
  badge->setAnchors({1, 1}, {1, 1});
  badge->pivot = {1, 1};
  badge->anchoredPosition = {-20, -30};
  badge->sizeOffset = {200, 100};
  // A bottom half panel with a 20-pixel margin all round.
  RectTransform* panel = uiCreateElement(canvas->gameObject(), "Panel");
  panel->setAnchors({0, 0}, {1, 0.5f});
  panel->sizeOffset = {-40, -40};
  // A child of the badge at its bottom-left corner.
  RectTransform* dot = uiCreateElement(badge->gameObject(), "Dot");
  dot->setAnchors({0, 0}, {0, 0});
  dot->pivot = {0, 0};
  dot->anchoredPosition = {10, 10};
  dot->sizeOffset = {50, 50};

  struct Case {
    int w, h;
    Rect badge, panel, dot;
  };
  const Case cases[] = {
      {1080, 1920, {860, 1790, 200, 100}, {20, 20, 1040, 920}, {870, 1800, 50, 50}},
      // A taller phone at half the pixels: scale 0.5, the canvas is 1080 x 2400 reference pixels.
      {540, 1200, {430, 1135, 100, 50}, {10, 10, 520, 580}, {435, 1140, 25, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    world.screen() = {c.w, c.h};
    expectRect(badge->screenRect(), c.badge.x, c.badge.y, c.badge.width, c.badge.height);
    expectRect(panel->screenRect(), c.panel.x, c.panel.y, c.panel.width, c.panel.height);
    expectRect(dot->screenRect(), c.dot.x, c.dot.y, c.dot.width, c.dot.height);
  }
  // Local rects stay in reference pixels around the pivot.
  expectRect(badge->rect(), -200, -100, 200, 100);
}

TEST_F(UiTest, ScaleAndRotationActAboutThePivot) {
  RectTransform* rt = box("Button", {540, 960}, {200, 100});
  rt->transform().setLocalScale({1.5f, 1.5f, 1});
  expectRect(rt->screenRect(), 390, 885, 300, 150);
  rt->pivot = {0, 0};
  rt->anchoredPosition = {440, 910};
  rt->transform().setLocalScale({2, 2, 1});
  expectRect(rt->screenRect(), 440, 910, 400, 200);
  rt->transform().setLocalScale({1, 1, 1});
  rt->transform().setLocalEulerAngles({0, 0, 90});
  expectRect(rt->screenRect(), 340, 910, 100, 200);

  auto local = rt->screenToLocal({300, 950});
  ASSERT_TRUE(local.has_value());
  EXPECT_NEAR(local->x, 40, 1e-3f);
  EXPECT_NEAR(local->y, 140, 1e-3f);
}

TEST_F(UiTest, WorldCanvasLaysOutInItsOwnUnitsOnItsTransform) {
  Canvas* bar = uiCreateCanvas(world, "HealthBar", CanvasSpace::World);
  bar->getComponent<RectTransform>()->sizeOffset = {200, 40};
  bar->transform().setPosition({0, 2, 5});
  bar->transform().setLocalScale({0.01f, 0.01f, 0.01f});
  RectTransform* fill = uiCreateElement(bar->gameObject(), "Fill");
  fill->setAnchors({0, 0}, {0.5f, 1});
  fill->sizeOffset = {0, 0};

  EXPECT_FLOAT_EQ(bar->scaleFactor(), 1.0f);
  auto c = fill->worldCorners();
  EXPECT_TRUE(nearlyEqual(c[0], {-1, 1.8f, 5}));
  EXPECT_TRUE(nearlyEqual(c[2], {0, 2.2f, 5}));
  // Turned to face along -z, left and right swap.
  bar->transform().setEulerAngles({0, 180, 0});
  c = fill->worldCorners();
  EXPECT_TRUE(nearlyEqual(c[0], {1, 1.8f, 5}));
  EXPECT_EQ(ui.hitTest(Vec2(540, 960)), nullptr);
  EXPECT_TRUE(ui.canvases(CanvasSpace::World) == std::vector<Canvas*>{bar});
}
