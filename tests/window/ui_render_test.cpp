// The screen canvases: procedural sprites, fills, text, buttons, canvas groups.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"
#include "tests/window/render_fixture.hpp"

using namespace ef;
using window_testing::RenderTest;

namespace {

class UiRender : public RenderTest {
 protected:
  Canvas* canvas = uiCreateCanvas(world, "Canvas");

  // A rect centred on `center` (reference pixels from the bottom-left corner).
  RectTransform* box(GameObject& parent, std::string name, Vec2 center, Vec2 size) {
    RectTransform* rt = uiCreateElement(parent, std::move(name));
    rt->setAnchors({0, 0}, {0, 0});
    rt->anchoredPosition = center;
    rt->sizeDelta = size;
    return rt;
  }
  Image* image(std::string name, Vec2 center, Vec2 size, Color color, std::string sprite = {}) {
    auto* img = box(canvas->gameObject(), std::move(name), center, size)->gameObject().addComponent<Image>();
    img->color = color;
    img->sprite = std::move(sprite);
    return img;
  }
  Text* label(GameObject& parent, std::string s, float size, Color color) {
    RectTransform* rt = uiCreateElement(parent, "Label");
    rt->stretch();
    auto* t = rt->gameObject().addComponent<Text>(std::move(s));
    t->fontSize = size;
    t->color = color;
    return t;
  }
  Button* button(std::string name, Vec2 center, Vec2 size, Color color, std::string text) {
    Image* img = image(std::move(name), center, size, color, "rounded");
    auto* b = img->gameObject().addComponent<Button>();
    label(img->gameObject(), std::move(text), 56, kWhite)->bold = true;
    return b;
  }
};

TEST_F(UiRender, EverySpriteAndText) {
  window_testing::addCamera(world, {0, 1, -5}, {0, 1, 0});
  image("Background", {540, 960}, {1080, 1920}, Color::hex(0x3b2a22));
  const auto& names = knownSprites();
  for (size_t i = 0; i < names.size(); ++i) {
    float x = 90 + float(i % 6) * 180, y = 1820 - float(i / 6) * 180;
    image("Tile", {x, y}, {160, 160}, Color::hex(0x5a4033), "rounded");
    image(std::string(names[i]), {x, y}, {120, 120}, Color::hex(0xf4c15d), std::string(names[i]));
  }
  button("Play", {540, 560}, {600, 160}, Color::hex(0x4caf50), "PLAY");
  Text* t = label(image("Panel", {540, 270}, {900, 300}, Color::hex(0xf3e2c7), "panel")->gameObject(),
                  "Forge a blade, sell it from the rack. Wrapped text reads well at any size: 0123456789 ÄÖÜ é ×",
                  44, Color::hex(0x3b2a22));
  (void)t;
  window_testing::RenderedImage img = render(1080, 1920);
  EXPECT_GT(img.distinctColors(), 200u);
}

}  // namespace
