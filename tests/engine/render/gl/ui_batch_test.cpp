// The UI batch spends distance fields only where a shape needs one: plain rectangles are flat,
// large rounded shapes keep the field for their frame alone, a layer under an opaque flat one
// leaves that one's area out, and an opaque layer over the whole screen is found.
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
  UiBatch build() {
    frames(1);
    UiBatch b;
    b.build(world.service<UiSystem>().drawList(CanvasSpace::Screen), fonts);
    return b;
  }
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
