// The UI batch spends distance fields only where a shape needs one: plain rectangles are flat,
// large rounded shapes keep the field for their frame alone, a layer under an opaque flat one
// leaves that one's area out, and an opaque layer over the whole screen is found. On the screen
// it folds full-screen see-through layers into what lies under them, gathers quads that share
// no pixel into runs of their program, and finds the opaque quads the world needs not draw under.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/transform.hpp"
#include "engine/render/gl/font_atlas.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/ui_batch.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using ef::gl::UiBatch;

namespace {

class UiBatchTest : public testing_support::WorldTest {
 protected:
  Canvas* canvas = nullptr;
  void SetUp() override {
    world.screen().width = 1080;
    world.screen().height = 1920;
    canvas = uiCreateCanvas(world, "Canvas");
  }
  Image* image(GameObject& parent, const char* name, Rect r, Color c, const char* sprite = "") {
    RectTransform* rt = uiCreateElement(parent, name);
    rt->setAnchors({0, 0}, {0, 0});
    rt->pivot = {0, 0};
    rt->anchoredPosition = {r.x, r.y};
    rt->sizeOffset = {r.width, r.height};
    auto* img = rt->gameObject().addComponent<Image>();
    img->color = c;
    img->sprite = sprite;
    return img;
  }
  UiBatch build(bool screen = false) {
    frames(1);
    UiBatch b;
    b.build(world.service<UiSystem>().drawList(CanvasSpace::Screen), fonts, screen, 1080, 1920);
    return b;
  }
  // The layers over a quad, as its vertices carry them (rgb, keep), 0-1.
  static Vec4 veilOf(const UiBatch& b, size_t quad) {
    const uint8_t* v = b.vertices()[quad * 4].veil;
    return Vec4(v[0], v[1], v[2], v[3]) / 255.0f;
  }
  static bool near(const Vec4& a, const Vec4& b) { return glm::all(glm::lessThan(glm::abs(a - b), Vec4(0.01f))); }
  // Pixels each program covers, from the quads' corners.
  std::map<int, double> areaByProgram(const UiBatch& b) {
    std::map<int, double> out;
    for (const gl::UiRun& run : b.runs())
      for (size_t q = run.firstQuad; q < run.firstQuad + run.quads; ++q) {
        const gl::UiVertex* v = &b.vertices()[q * 4];
        out[run.program] += std::abs((v[2].pos[0] - v[0].pos[0]) * (v[2].pos[1] - v[0].pos[1]));
      }
    return out;
  }
  gl::FontAtlas fonts;
};

TEST_F(UiBatchTest, PlainRectanglesAreFlatAndBigRoundedShapesKeepTheFieldAtTheirEdges) {
  image(canvas->gameObject(), "Plain", {100, 100, 300, 200}, Color(1, 0, 0, 1));
  image(canvas->gameObject(), "Panel", {100, 500, 800, 600}, Color(0, 1, 0, 1), "panel");
  image(canvas->gameObject(), "Small", {100, 1300, 40, 40}, Color(0, 0, 1, 1), "rounded");
  UiBatch b = build();
  std::map<int, double> area = areaByProgram(b);
  // The plain rectangle and the panel's middle are flat; the panel's frame and the small
  // rounded square (too small to cut) take the distance field.
  EXPECT_NEAR(area[gl::kUiShapes] + area[gl::kUiFlat], 300 * 200 + 800 * 600 + 40 * 40, 1.0) << "nothing lost";
  EXPECT_GT(area[gl::kUiFlat], 300 * 200 + 0.7 * 800 * 600);
  EXPECT_LT(area[gl::kUiShapes], 0.3 * 800 * 600);
  EXPECT_GE(area[gl::kUiShapes], 40 * 40);
}

TEST_F(UiBatchTest, ALayerUnderAnOpaquePanelLeavesThePanelOut) {
  Image* dim = image(canvas->gameObject(), "Dim", {0, 0, 1080, 1920}, Color(0, 0, 0, 0.6f));
  image(dim->gameObject(), "Card", {240, 660, 600, 600}, Color(1, 1, 1, 1));
  UiBatch b = build();
  std::map<int, double> area = areaByProgram(b);
  EXPECT_NEAR(area[gl::kUiFlat], 1080.0 * 1920.0, 1.0) << "the dim layer covers the rest, the card its own";
  EXPECT_EQ(b.quadCount(), 5u) << "four strips of dim layer around the card, and the card";
  EXPECT_EQ(b.coverQuad(1080, 1920), gl::kNoQuad) << "a see-through layer hides nothing";

  // A see-through card hides nothing either: the dim layer stays whole.
  dim->transform().find("Card")->gameObject().getComponent<Image>()->color.a = 0.9f;
  EXPECT_EQ(build().quadCount(), 2u);
}

TEST_F(UiBatchTest, AnOpaqueScreenCoverIsFound) {
  image(canvas->gameObject(), "Button", {100, 100, 300, 200}, Color(1, 0, 0, 1), "rounded");
  image(canvas->gameObject(), "Loading", {0, 0, 1080, 1920}, Color(0.1f, 0.1f, 0.2f, 1));
  image(canvas->gameObject(), "Bar", {200, 900, 680, 60}, Color(1, 1, 0, 1), "bar");
  UiBatch b = build();
  size_t cover = b.coverQuad(1080, 1920);
  ASSERT_NE(cover, gl::kNoQuad);
  EXPECT_EQ(b.quadCount() - cover, 2u) << "the cover and the bar over it";
  EXPECT_EQ(b.coverQuad(1200, 1920), gl::kNoQuad) << "not over a wider picture";
}

TEST_F(UiBatchTest, FullScreenLayersFoldIntoWhatLiesUnderThem) {
  image(canvas->gameObject(), "Button", {100, 100, 300, 200}, Color(1, 0, 0, 1));
  image(canvas->gameObject(), "Dim", {0, 0, 1080, 1920}, Color(0, 0, 0, 0.5f));
  image(canvas->gameObject(), "Card", {240, 660, 600, 600}, Color(1, 1, 1, 0.9f));
  image(canvas->gameObject(), "Dim2", {0, 0, 1080, 1920}, Color(1, 1, 1, 0.25f));
  image(canvas->gameObject(), "Badge", {500, 500, 80, 80}, Color(0, 1, 0, 1));
  UiBatch b = build(true);
  ASSERT_EQ(b.quadCount(), 3u) << "the two layers are no quads of their own";
  // Under both: x (1 - 0.5) (1 - 0.25) + 0.25 white; under the upper one alone: x 0.75 + 0.25.
  EXPECT_TRUE(near(veilOf(b, 0), Vec4(0.25f, 0.25f, 0.25f, 0.375f)));
  EXPECT_TRUE(near(veilOf(b, 1), Vec4(0.25f, 0.25f, 0.25f, 0.75f)));
  EXPECT_TRUE(near(veilOf(b, 2), Vec4(0, 0, 0, 1))) << "nothing over the badge";
  EXPECT_TRUE(near(b.worldVeil(), Vec4(0.25f, 0.25f, 0.25f, 0.375f))) << "the world is under both";

  // A layer short of the whole screen, or one that hides what is under it, is drawn as before.
  world.find("Dim")->getComponent<RectTransform>()->sizeOffset = {1080, 1900};
  world.find("Dim2")->getComponent<Image>()->color.a = 1;
  b = build(true);
  EXPECT_TRUE(near(b.worldVeil(), Vec4(0, 0, 0, 1)));
  EXPECT_EQ(b.quadCount(), 5u) << "the opaque layer round the badge, and the badge: nothing under it shows";
}

TEST_F(UiBatchTest, QuadsThatShareNoPixelDrawInFewRuns) {
  // A row of buttons, each a rounded shape with a flat label over it: shape, label, shape, ...
  for (int i = 0; i < 4; ++i) {
    image(canvas->gameObject(), "Button", {40.0f + 260.0f * float(i), 100, 220, 120}, Color(0.2f, 0.3f, 0.5f, 1),
          "rounded");
    image(canvas->gameObject(), "Label", {80.0f + 260.0f * float(i), 140, 140, 40}, Color(1, 1, 1, 1));
  }
  // A panel over the third button: it must stay over it.
  image(canvas->gameObject(), "Over", {560, 80, 120, 160}, Color(0, 1, 0, 0.5f), "rounded");
  UiBatch plain = build(), gathered = build(true);
  EXPECT_GE(plain.runs().size(), 8u);
  EXPECT_LE(gathered.runs().size(), 4u) << "flat middles and labels, frames, then the panel's own";
  // The panel still comes after everything under it.
  auto overlapsPanel = [](const gl::UiVertex* v) { return v[2].pos[0] > 560 && v[0].pos[0] < 680; };
  size_t firstPanel = gathered.quadCount(), lastUnder = 0;
  for (size_t q = 0; q < gathered.quadCount(); ++q) {
    const gl::UiVertex* v = &gathered.vertices()[q * 4];
    bool panel = v[0].color[1] == 255 && v[0].color[0] == 0;
    if (panel) firstPanel = std::min(firstPanel, q);
    if (!panel && overlapsPanel(v)) lastUnder = std::max(lastUnder, q);
  }
  EXPECT_GT(firstPanel, lastUnder);
}

TEST_F(UiBatchTest, WhatAnOpaquePanelCoversIsLeftOutOnTheScreen) {
  Image* under = image(canvas->gameObject(), "Under", {200, 500, 600, 700}, Color(1, 1, 1, 1), "panel");
  image(under->gameObject(), "Icon", {100, 100, 200, 200}, Color(0, 0, 1, 1), "circle");
  image(canvas->gameObject(), "Over", {150, 450, 700, 800}, Color(0.9f, 0.8f, 0.6f, 1));
  image(canvas->gameObject(), "Edge", {100, 400, 200, 200}, Color(0, 1, 0, 1), "circle");
  EXPECT_EQ(build(true).quadCount(), 2u) << "the cover and what lies over its edge";
  EXPECT_GT(build().quadCount(), 2u) << "off the screen, nothing is assumed";
}

TEST_F(UiBatchTest, LargeOpaqueFlatQuadsHideTheWorld) {
  image(canvas->gameObject(), "Panel", {100, 400, 880, 900}, Color(0.9f, 0.8f, 0.6f, 1), "panel");
  image(canvas->gameObject(), "SamePanel", {100, 400, 880, 900}, Color(0.9f, 0.8f, 0.6f, 1), "panel");
  image(canvas->gameObject(), "Glass", {100, 100, 400, 200}, Color(1, 1, 1, 0.8f));
  image(canvas->gameObject(), "Dot", {700, 100, 20, 20}, Color(1, 1, 1, 1));
  UiBatch b = build(true);
  ASSERT_EQ(b.occluders().size(), 4u) << "the panel's middle once; not the see-through quad or the dot";
  float x0 = b.occluders()[0].pos[0], x1 = b.occluders()[2].pos[0];
  EXPECT_GT(std::abs(x1 - x0), 700.0f);
}

TEST(SoftwareDrivers, AreToldByTheirRendererName) {
  const std::pair<const char*, bool> names[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                                                {"softpipe", true},
                                                {"Google SwiftShader", true},
                                                {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device))", true},
                                                {"Microsoft Basic Render Driver", true},
                                                {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                                                {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                                                {"Adreno (TM) 640", false},
                                                {"", false}};
  for (auto [name, soft] : names) EXPECT_EQ(gl::isSoftwareRenderer(name), soft) << name;
}

}  // namespace
