// The screen canvases: procedural sprites, fills, text, buttons, canvas groups, order.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"
#include "game/fx/icons.hpp"
#include "tests/window/render_fixture.hpp"

using namespace ef;
using window_testing::RenderedImage;
using window_testing::Rgb;

namespace {

// The pictures are drawn at the reference size, so reference pixels are picture pixels.
constexpr int kW = 1080, kH = 1920;
// The camera clears to black while SetUp() paints this colour over the full reference area, so a
// pixel matching it is bare canvas, not a spot where nothing was drawn.
const Rgb kBackground{40, 30, 25};

// Rounds to the nearest byte, since a channel such as 244/255 may land just under 244 once
// multiplied back and plain truncation would give 243.
Rgb rgbOf(Color c) { return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))}; }
// Turns a centre and a size into a Rect held by its lower-left corner: {540, 700} with {600, 180}
// gives {240, 610, 600, 180}.
Rect centred(Vec2 c, Vec2 size) { return {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y}; }
Rect inset(const Rect& r, float by) { return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }

// Builds a one-canvas scene in pixels of the 1080x1920 reference, so a test can sample the picture
// with the same numbers it placed elements by. The helpers stack on each other: box() places,
// image() adds the picture, button() adds behaviour and a label.
class UiRender : public window_testing::RenderTest {
 protected:
  Canvas* canvas = nullptr;

  void SetUp() override {
    RenderTest::SetUp();
    world.screen().width = kW;
    world.screen().height = kH;
    canvas = uiCreateCanvas(world, "Canvas");
    window_testing::addCamera(world, {0, 1, -5}, {0, 1, 0})->backgroundColor = {0, 0, 0, 1};
    // Made first, so it is the earliest sibling on the canvas and whatever a test adds there later
    // draws over it.
    image(canvas->gameObject(), "Background", {540, 960}, {1080, 1920},
          Color::rgb8(kBackground.r, kBackground.g, kBackground.b));
  }

  // A rect centred on `center` (reference pixels from the bottom-left corner).
  RectTransform* box(GameObject& parent, std::string name, Vec2 center, Vec2 size) {
    RectTransform* rt = uiCreateElement(parent, std::move(name));
    // With both anchors on the parent's lower-left corner, the position counts from that corner
    // and sizeOffset is the full size, whatever the parent measures.
    rt->setAnchors({0, 0}, {0, 0});
    rt->anchoredPosition = center;
    rt->sizeOffset = size;
    return rt;
  }
  Image* image(GameObject& parent, std::string name, Vec2 center, Vec2 size, Color color, std::string sprite = {}) {
    auto* img = box(parent, std::move(name), center, size)->gameObject().addComponent<Image>();
    img->color = color;
    img->sprite = std::move(sprite);
    return img;
  }
  Image* image(std::string name, Vec2 center, Vec2 size, Color color, std::string sprite = {}) {
    return image(canvas->gameObject(), std::move(name), center, size, color, std::move(sprite));
  }
  Text* label(GameObject& parent, std::string s, float size, Color color, TextAlign align = TextAlign::MiddleCenter) {
    RectTransform* rt = uiCreateElement(parent, "Label");
    // The label takes its parent's whole rect, so alignment and wrapping work against the parent's
    // edges.
    rt->stretch();
    auto* t = rt->gameObject().addComponent<Text>(std::move(s));
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    return t;
  }
  Button* button(std::string name, Vec2 center, Vec2 size, Color color, std::string text) {
    Image* img = image(std::move(name), center, size, color, "rounded");
    auto* b = img->gameObject().addComponent<Button>();
    label(img->gameObject(), std::move(text), 48, kWhite)->bold = true;
    return b;
  }
  // Columns holding pixels of colour `c` within rect r.
  std::pair<int, int> columnsWith(const RenderedImage& img, const Rect& r, Rgb c, int tol = 40) {
    // When no pixel matches, the result is {1080, -1}, which makes hi - lo negative.
    int lo = kW, hi = -1;
    img.forEachIn(r, [&](int x, int, Rgb p) {
      if (std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    });
    return {lo, hi};
  }
};

TEST_F(UiRender, EverySpriteDrawsItsOwnShape) {
  // Has to run before the names are read below, or the game's icons would be missing from the
  // grid.
  game::icons::registerAll();  // the game's own as well: every shape of the game compiles and shows
  const auto& names = knownSprites();
  const Color gold = Color::hex(0xf4c15d);
  std::vector<Rect> tiles;
  // Wider than tall, so that a pill and an ellipse differ too.
  const Vec2 tile(160, 120);
  for (size_t i = 0; i < names.size(); ++i) {
    // Six tiles a row, 180 apart: index 7 lands at {270, 1640}. Ten rows, or 60 names, fit whole;
    // an eleventh row would be centred at y = 20 and reach 40 pixels below the picture.
    Vec2 c(90 + float(i % 6) * 180, 1820 - float(i / 6) * 180);
    image(std::string(names[i]), c, tile, gold, std::string(names[i]));
    tiles.push_back(centred(c, tile));
  }
  RenderedImage img = render(kW, kH);
  for (size_t i = 0; i < names.size(); ++i) {
    double share = img.fractionNear(tiles[i], rgbOf(gold), 60);
    if (names[i].empty()) {
      EXPECT_GT(share, 0.99) << "the plain rectangle fills its rect";
    } else {
      // A tile has 19200 pixels, so a shape must cover more than 576 of them and, by the next
      // check, leave at least about 96 uncovered.
      EXPECT_GT(share, 0.03) << "sprite '" << names[i] << "' shows";
      EXPECT_LT(share, 0.995) << "sprite '" << names[i] << "' is a shape, not its whole rect";
    }
  }
  // No two names draw the same picture.
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j) {
      // Sums the difference of the three channels over every second pixel both ways, 4800 samples
      // a pair. Gold against background differs by 204 + 163 + 68 = 435, so a mean above 4.0 takes
      // about 45 samples that are gold in one tile and bare in the other.
      double diff = 0;
      int n = 0;
      for (int y = 0; y < int(tile.y); y += 2)
        for (int x = 0; x < int(tile.x); x += 2) {
          Rgb a = img.at(int(tiles[i].x) + x, int(tiles[i].y) + y);
          Rgb b = img.at(int(tiles[j].x) + x, int(tiles[j].y) + y);
          diff += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
          ++n;
        }
      EXPECT_GT(diff / n, 4.0) << "'" << names[i] << "' and '" << names[j] << "' look alike";
    }
}

// Icons are drawn by name from whatever the registry holds when a frame is drawn: one added
// after the first frame shows in the next, and a shape that does not compile takes only itself.
TEST_F(UiRender, IconsAddedAfterTheFirstFrameShowAndABrokenOneTakesOnlyItself) {
  const Color gold = Color::hex(0xf4c15d);
  const Vec2 tile(200, 200);
  image("Late", {300, 960}, tile, gold, "test_late");
  image("Broken", {540, 960}, tile, gold, "test_broken");
  image("Arrow", {780, 960}, tile, gold, "arrow");
  const Rect late = centred({300, 960}, tile), broken = centred({540, 960}, tile), arrow = centred({780, 960}, tile);
  // This frame has to come before the addIcon() calls, so that the icons arrive after drawing has
  // begun.
  RenderedImage first = render(kW, kH);
  EXPECT_GT(first.fractionNear(late, rgbOf(gold), 60), 0.99) << "unknown yet: a plain rectangle";

  ASSERT_TRUE(sprites::addIcon("test_late", "d = length(q) - 0.5;"));
  // addIcon() accepts this body although it cannot compile; the failure shows up when the next
  // frame is drawn.
  ASSERT_TRUE(sprites::addIcon("test_broken", "d = no_such_function(q);"));
  // Must exist before the render, because the message about the dropped icon is logged during it.
  LogCapture log;
  RenderedImage next = render(kW, kH);
  // With q running from -1 to 1 across the tile, a radius of 0.5 covers pi * 0.25 / 4, about 0.2
  // of it, in the middle of the two bounds.
  double disc = next.fractionNear(late, rgbOf(gold), 60);
  EXPECT_GT(disc, 0.1);
  EXPECT_LT(disc, 0.3) << "a disc of half the cell";
  EXPECT_LT(next.fractionNear(broken, rgbOf(gold), 60), 0.01) << "left out: draws as nothing";
  EXPECT_GT(next.fractionNear(arrow, rgbOf(gold), 60), 0.03) << "the others still show";
  EXPECT_TRUE(log.contains("icon 'test_broken' left out"));
  // Mended, it shows too.
  ASSERT_TRUE(sprites::addIcon("test_broken", "d = sdBox(q, vec2(0.5, 0.5));"));
  // Adding under the same name replaces the broken body, and the box of half extent 0.5 covers
  // about a quarter of the tile.
  EXPECT_GT(render(kW, kH).fractionNear(broken, rgbOf(gold), 60), 0.1);
}

TEST_F(UiRender, ButtonAreaHasTheButtonsColour) {
  const Color green = Color::hex(0x4caf50);
  button("Play", {540, 700}, {600, 180}, green, "PLAY");
  RenderedImage img = render(kW, kH);
  Rect r = centred({540, 700}, {600, 180});
  // Corners are rounded and the label sits in the middle; the rest is the button's colour.
  Rect upperBand{r.x + 40, r.y + r.height - 45, r.width - 80, 30};
  // The band spans y 745 to 775 and x 280 to 800: above the label, below the top edge at 790 and
  // clear of the rounded corners.
  EXPECT_GT(img.fractionNear(upperBand, rgbOf(green), 3), 0.98);
  EXPECT_GT(img.fractionNear(inset(r, 30), rgbOf(green), 3), 0.6);
  EXPECT_GT(img.fractionNear(inset(r, 30), {255, 255, 255}, 40), 0.015) << "the label shows";
  // The sampled rect is 20 pixels larger on each side, so the rim outside the button makes up
  // about 23 percent of it.
  EXPECT_GT(img.fractionNear(centred({540, 700}, {640, 220}), kBackground, 3), 0.08) << "outside: the background";
}

TEST_F(UiRender, PressedAndDisabledButtonsLookDifferent) {
  const Color green = Color::hex(0x4caf50);
  Button* b = button("Play", {540, 700}, {600, 180}, green, "GO");
  Rect r = centred({540, 700}, {600, 180});
  // Three rows just under the top edge, y 786 to 789, kept 60 pixels from the sides to miss the
  // rounded corners. They show the face at rest and the background once it sinks.
  Rect topEdge{r.x + 60, r.y + r.height - 4, r.width - 120, 3};
  RenderedImage normal = render(kW, kH);

  Input& input = world.service<Input>();
  input.pointerMoveTo({540, 700});
  input.pointerPress();
  // The button takes up the pointer as frames run; asserting its state first keeps a missed press
  // from passing for a drawing error.
  frames(2);
  ASSERT_EQ(b->state(), ButtonState::Pressed);
  RenderedImage pressed = render(kW, kH);
  Rgb p = pressed.meanIn(inset(r, 40)), n = normal.meanIn(inset(r, 40));
  EXPECT_LT(p.g, n.g - 20) << "darker while held";
  EXPECT_GT(pressed.fractionNear(topEdge, kBackground, 10), 0.9) << "and sunk below its top edge";
  // Let go before disabling, so the last picture shows the disabled look without a held press
  // mixed in.
  input.pointerRelease();
  frames(2);

  b->interactable = false;
  frames(1);
  ASSERT_EQ(b->state(), ButtonState::Disabled);
  RenderedImage disabled = render(kW, kH);
  Rgb d = disabled.meanIn(inset(r, 40));
  EXPECT_GT(disabled.differenceIn(normal, inset(r, 40)), 25.0);
  // Green minus red is 99 in the plain button colour; greying must bring that gap, averaged with
  // the label, below half of its normal value.
  EXPECT_LT(std::abs(d.g - d.r), std::abs(n.g - n.r) / 2) << "greyed out";
}

TEST_F(UiRender, FilledImagesShowTheirShare) {
  const Color red = Color::hex(0xe04030);
  Rgb want = rgbOf(red);
  // Adds a 400x200 image filled by the given share and returns its full rect, so a test can sample
  // both the filled and the empty part.
  auto filled = [&](Vec2 c, FillMethod m, int origin, float amount) {
    Image* img = image("Fill", c, {400, 200}, red);
    img->type = ImageType::Filled;
    img->fillMethod = m;
    img->fillOrigin = origin;
    img->setFillAmount(amount);
    return centred(c, {400, 200});
  };
  Rect h = filled({300, 1600}, FillMethod::Horizontal, 0, 0.25f);
  Rect v = filled({780, 1600}, FillMethod::Vertical, 1, 0.5f);
  Rect pie = filled({300, 1200}, FillMethod::Radial360, 0, 0.5f);
  Rect none = filled({780, 1200}, FillMethod::Horizontal, 0, 0.0f);
  RenderedImage img = render(kW, kH);
  // A quarter of 400 puts the edge 100 pixels in. The samples stop at 90 and resume at 110, so the
  // blended edge counts for neither side.
  EXPECT_GT(img.fractionNear({h.x + 5, h.y + 5, 85, 190}, want, 3), 0.99);
  EXPECT_GT(img.fractionNear({h.x + 110, h.y + 5, 285, 190}, kBackground, 3), 0.99);
  EXPECT_GT(img.fractionNear({v.x + 5, v.y + 105, 390, 90}, want, 3), 0.99) << "vertical from the top";
  EXPECT_GT(img.fractionNear({v.x + 5, v.y + 5, 390, 90}, kBackground, 3), 0.99);
  // Half a turn clockwise from the bottom covers the left half.
  EXPECT_GT(img.fractionNear({pie.x + 20, pie.y + 20, 160, 160}, want, 3), 0.95);
  // The right half must stay bare; the 20-pixel margins keep both samples off the dividing line
  // and the outer border.
  EXPECT_GT(img.fractionNear({pie.x + 220, pie.y + 20, 160, 160}, kBackground, 3), 0.95);
  EXPECT_GT(img.fractionNear(none, kBackground, 3), 0.99) << "an empty fill shows nothing";
}

TEST_F(UiRender, PreserveAspectKeepsShapesRound) {
  const Color blue = Color::hex(0x3070d0);
  Image* stretched = image("Stretched", {540, 1400}, {600, 200}, blue, "circle");
  Image* round = image("Round", {540, 900}, {600, 200}, blue, "circle");
  round->preserveAspect = true;
  (void)stretched;
  RenderedImage img = render(kW, kH);
  // The stretched shape starts at x = 240, so this patch at 270 to 290 lies inside it. The round
  // one is held to 200 across, 440 to 640, and leaves the same columns bare.
  Rect leftEnd = centred({280, 1400}, {20, 20});
  EXPECT_GT(img.fractionNear(leftEnd, rgbOf(blue), 3), 0.9) << "an ellipse reaches the ends";
  EXPECT_GT(img.fractionNear(centred({280, 900}, {20, 20}), kBackground, 3), 0.9) << "a circle does not";
  // The square's corners are 106 pixels from the centre, beyond the radius of 100, which costs
  // about 0.7 percent; a larger square would fail the 0.99.
  EXPECT_GT(img.fractionNear(centred({540, 900}, {150, 150}), rgbOf(blue), 3), 0.99);
}

TEST_F(UiRender, CanvasGroupFadesItsWholeSubtree) {
  Image* panel = image("Panel", {540, 960}, {600, 600}, kWhite);
  // Placed from the panel's lower-left corner at {240, 660}, so its centre is {540, 960} on the
  // canvas.
  image(panel->gameObject(), "Child", {300, 300}, {200, 200}, Color(1, 0, 0, 1));
  Rect panelArea = centred({300, 960}, {100, 100});  // left of the child
  Rect childArea = centred({540, 960}, {100, 100});
  RenderedImage full = render(kW, kH);
  // Added after the first render, so `full` stays the unfaded picture of the same scene.
  panel->gameObject().addComponent<CanvasGroup>()->alpha = 0.5f;
  RenderedImage half = render(kW, kH);
  Rgb p = half.meanIn(panelArea), c = half.meanIn(childArea);
  EXPECT_NEAR(p.r, (255 + kBackground.r) / 2, 6);
  // Each element fades on its own, so the child shows half over the half-faded panel.
  EXPECT_NEAR(c.r, (255 + p.r) / 2, 6);
  // Panel green is about (255 + 30) / 2 = 142, and pure red at half strength brings it to 71.
  // Fading the group as one flat layer would give about 15 here.
  EXPECT_NEAR(c.g, p.g / 2, 6);
  EXPECT_EQ(full.meanIn(panelArea).r, 255);
}

TEST_F(UiRender, TextSitsWhereItsAlignmentPutsIt) {
  const Color ink = Color::hex(0xffe08a);
  // Puts the same word on a dark strip 900 wide, x 90 to 990, so that the three lines differ in
  // alignment and height alone.
  auto line = [&](float y, TextAlign a) {
    Image* strip = image("Strip", {540, y}, {900, 120}, Color::hex(0x283040));
    label(strip->gameObject(), "Forge", 64, ink, a);
    return centred({540, y}, {900, 120});
  };
  Rect left = line(1500, TextAlign::MiddleLeft);
  Rect middle = line(1300, TextAlign::MiddleCenter);
  Rect right = line(1100, TextAlign::MiddleRight);
  RenderedImage img = render(kW, kH);
  auto [l0, l1] = columnsWith(img, left, rgbOf(ink));
  auto [m0, m1] = columnsWith(img, middle, rgbOf(ink));
  auto [r0, r1] = columnsWith(img, right, rgbOf(ink));
  EXPECT_NEAR(l0, left.x, 12);
  EXPECT_NEAR(r1, right.x + right.width, 12);
  EXPECT_NEAR((m0 + m1) / 2.0, 540, 12);
  EXPECT_GT(l1 - l0, 120) << "a word's width at 64 reference pixels";
  // Alignment may move the word but not change its width.
  EXPECT_NEAR(l1 - l0, r1 - r0, 3);
}

TEST_F(UiRender, LongTextWrapsInsideItsRect) {
  const Color ink = Color::hex(0xffffff);
  Image* panel = image("Panel", {540, 960}, {500, 600}, Color::hex(0x283040));
  Text* t = label(panel->gameObject(), "Heat the ore until it glows, then pour it into the mould and wait", 48, ink);
  Rect area = centred({540, 960}, {500, 600});
  RenderedImage wrapped = render(kW, kH);
  // Scans the whole picture rather than the panel, so that ink spilling out on either side is
  // found.
  auto [x0, x1] = columnsWith(wrapped, {0, 0, float(kW), float(kH)}, rgbOf(ink), 30);
  EXPECT_GE(x0, area.x - 2);
  EXPECT_LE(x1, area.x + area.width + 2);
  t->wrap = false;
  RenderedImage oneLine = render(kW, kH);
  auto [y0, y1] = columnsWith(oneLine, {0, 0, float(kW), float(kH)}, rgbOf(ink), 30);
  // y0 and y1 are columns too. The wrapped text spans at most about 500, so 300 more still fits in
  // the 1080 columns at which the picture cuts the line off.
  EXPECT_GT(y1 - y0, x1 - x0 + 300) << "unwrapped, the line runs far past the rect";
}

TEST_F(UiRender, LaterSiblingsAndHigherCanvasesDrawOnTop) {
  image("Under", {400, 960}, {300, 300}, Color(1, 0, 0, 1));
  image("Over", {500, 960}, {300, 300}, Color(0, 0, 1, 1));
  Canvas* popup = uiCreateCanvas(world, "Popup", CanvasSpace::Screen, 5);
  // Made later but sorted below: a lower sorting order.
  Canvas* hud = uiCreateCanvas(world, "Hud", CanvasSpace::Screen, -5);
  image(popup->gameObject(), "Card", {700, 400}, {300, 300}, Color(0, 1, 0, 1));
  image(hud->gameObject(), "Hint", {800, 400}, {300, 300}, Color(1, 1, 0, 1));
  RenderedImage img = render(kW, kH);
  // The two squares share x 350 to 550, and the sample sits in the middle of that overlap.
  EXPECT_EQ(img.meanIn(centred({450, 960}, {20, 20})).b, 255);
  EXPECT_EQ(img.meanIn(centred({750, 400}, {20, 20})).g, 255);
  // Green alone cannot tell the cards apart, as yellow has it at 255 too; zero red proves the
  // popup's card is on top.
  EXPECT_EQ(img.meanIn(centred({750, 400}, {20, 20})).r, 0);
}

TEST_F(UiRender, ScreenLayoutFollowsTheFramebufferSize) {
  // A button anchored to the top-right corner keeps its corner in any picture shape.
  RectTransform* rt = uiCreateElement(canvas->gameObject(), "Corner");
  rt->setAnchors({1, 1}, {1, 1});
  // Pins the element's own top-right corner to the anchor, so the square grows inward from the
  // corner of the screen.
  rt->pivot = {1, 1};
  rt->sizeOffset = {200, 200};
  rt->gameObject().addComponent<Image>()->color = Color(0, 1, 0, 1);
  for (auto [w, h] : {std::pair{540, 960}, std::pair{800, 1000}, std::pair{1080, 1920}}) {
    // The layout reads the screen size from the world, so it must match the picture before the
    // render.
    world.screen().width = w;
    world.screen().height = h;
    RenderedImage img = render(w, h);
    float s = canvasScaleFactor(world.screen());
    // Samples the square 10 reference pixels in from its edges. At 540x960, half the reference, s
    // is 0.5 and the sample is {445, 865, 90, 90}.
    Rect corner{w - 190 * s, h - 190 * s, 180 * s, 180 * s};
    EXPECT_GT(img.fractionNear(corner, {0, 255, 0}, 3), 0.99) << w << "x" << h;
  }
}

}  // namespace
