// Images, text and the draw list the drawing code walks.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/sprites.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace ef;
using ui_testing::UiTest;

TEST(ImageFill, AmountIsKeptWithinZeroAndOne) {
  struct Case {
    float in, out;
  };
  // The NaN row needs its own handling in the setter: every comparison with NaN is false, so a
  // clamp made of plain comparisons can let it through. It has to end as 0, because a stored NaN
  // would not even equal itself in the check below.
  const Case cases[] = {{0.25f, 0.25f}, {-0.006f, 0}, {1.7f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  Image img;
  for (const Case& c : cases) {
    img.setFillAmount(c.in);
    EXPECT_EQ(img.fillAmount(), c.out) << c.in;
  }
}

TEST(ImageFill, ScriptsReadTheImageByItsOwnName) {
  World w;
  auto* img = w.createObject("Bar")->addComponent<Image>();
  img->setFillAmount(0.4f);
  img->sprite = "bar";
  EXPECT_EQ(componentTypeName(*img), "Image");
  // The field comes back as a double widened from the stored float. The expected value is
  // therefore double(0.4f), which differs from 0.4 by far more than the few last-place units this
  // check allows.
  EXPECT_DOUBLE_EQ(std::get<double>(*readField(*img, "fillAmount")), double(0.4f));
  EXPECT_EQ(std::get<std::string>(*readField(*img, "sprite")), "bar");
  // Text is parsed and then clamped, and the write still counts as Written: "7" is accepted and
  // ends as 1.
  EXPECT_EQ(writeField(*img, "fillAmount", "7"), FieldWrite::Written);
  EXPECT_DOUBLE_EQ(img->fillAmount(), 1.0) << "a fill written by name is clamped to 0..1 too";
}

TEST(ImageFill, LinearFillsCutTheRectFromTheirOrigin) {
  Image img;
  // The rect runs from x -50 to 50 and y -10 to 10, so a quarter fill leaves a strip 25 wide or 5
  // high.
  const Rect r{-50, -10, 100, 20};
  img.setFillAmount(0.25f);
  EXPECT_EQ(img.filledRect(r).width, 100) << "a simple image is never cut";
  img.type = ImageType::Filled;
  Rect left = img.filledRect(r);
  EXPECT_FLOAT_EQ(left.x, -50);
  EXPECT_FLOAT_EQ(left.width, 25);
  // Origin 1 keeps the far end of the axis: the strip starts at 50 - 25 = 25.
  img.fillOrigin = 1;
  Rect right = img.filledRect(r);
  EXPECT_FLOAT_EQ(right.x, 25);
  // The origin is still 1, so the vertical cut keeps the upper end, from 10 - 5 = 5 up to 10.
  img.fillMethod = FillMethod::Vertical;
  Rect top = img.filledRect(r);
  EXPECT_FLOAT_EQ(top.y, 5);
  EXPECT_FLOAT_EQ(top.height, 5);
}

TEST(Sprites, PlainShapesAndTheEnginesIconsAreFoundByName) {
  struct Case {
    const char* name;
    sprites::Kind kind;
  };
  // Lookup is case-sensitive: "rounded" is a shape while "Rounded" is nothing.
  const Case cases[] = {{"", sprites::Kind::Shape},       {"rounded", sprites::Kind::Shape},
                        {"glow", sprites::Kind::Shape},   {"arrow", sprites::Kind::Icon},
                        {"lock", sprites::Kind::Icon},    {"stick_knob", sprites::Kind::Icon},
                        {"Rounded", sprites::Kind::None}, {"sword", sprites::Kind::None}};
  for (const Case& c : cases) {
    EXPECT_EQ(sprites::find(c.name).kind, c.kind) << c.name;
    EXPECT_EQ(isKnownSprite(c.name), c.kind != sprites::Kind::None) << c.name;
  }
  // The meaning of an index depends on the kind: for a shape it is the PlainShape value, for an
  // icon the position in icons().
  EXPECT_EQ(sprites::find("panel").index, int(PlainShape::Panel));
  EXPECT_EQ(sprites::icons()[size_t(sprites::find("lock").index)].name, "lock");
}

// The icon list is reached through free functions, not through a fixture, and nothing here takes
// the added icons out again. Once this test has run, a later test in the same process finds the
// list full and cannot add a new name.
TEST(Sprites, IconsAddedLaterJoinByNameUntilTheAtlasIsFull) {
  const uint64_t before = sprites::iconsVersion();
  ASSERT_TRUE(sprites::addIcon("test_dot", "d = length(q) - 0.5;"));
  EXPECT_NE(sprites::iconsVersion(), before) << "the drawing code redraws its atlas";
  sprites::Found dot = sprites::find("test_dot");
  ASSERT_EQ(dot.kind, sprites::Kind::Icon);
  EXPECT_EQ(size_t(dot.index), sprites::icons().size() - 1);
  const uint64_t added = sprites::iconsVersion();
  EXPECT_TRUE(sprites::addIcon("test_dot", "d = length(q) - 0.5;"));
  EXPECT_EQ(sprites::iconsVersion(), added) << "the same shape again changes nothing";
  EXPECT_TRUE(sprites::addIcon("test_dot", "d = length(q) - 0.7;"));
  EXPECT_NE(sprites::iconsVersion(), added);
  EXPECT_EQ(sprites::find("test_dot").index, dot.index) << "a new shape keeps its place";

  // The capture starts only now, so the count of 3 at the end covers exactly the refusals below: a
  // shape's name, an empty name and one icon too many.
  LogCapture log;
  EXPECT_FALSE(sprites::addIcon("panel", "d = 0.0;")) << "a plain shape's name";
  EXPECT_FALSE(sprites::addIcon("", "d = 0.0;"));
  // The size is read again on each pass because each new name adds one icon. ASSERT matters here:
  // it leaves the test if an add fails, where EXPECT would loop forever on a list that no longer
  // grows.
  for (int i = 0; sprites::icons().size() < size_t(sprites::kMostIcons); ++i)
    ASSERT_TRUE(sprites::addIcon("test_fill" + std::to_string(i), "d = 0.0;"));
  EXPECT_FALSE(sprites::addIcon("test_one_too_many", "d = 0.0;"));
  EXPECT_FALSE(isKnownSprite("test_one_too_many"));
  EXPECT_EQ(log.count("not added"), 3);
}

TEST_F(UiTest, DrawListFollowsHierarchyOrderAndMultipliesGroupAlpha) {
  RectTransform* back = fullScreen("Back");
  image(back)->color = Color(0, 0, 1, 1);
  RectTransform* popup = box("Popup", {540, 960}, {600, 600});
  image(popup);
  popup->gameObject().addComponent<CanvasGroup>()->alpha = 0.5f;
  RectTransform* label = uiCreateElement(popup->gameObject(), "Label");
  label->gameObject().addComponent<Text>("Sold!")->color = Color(1, 1, 1, 0.8f);
  label->gameObject().addComponent<CanvasGroup>()->alpha = 0.5f;
  // An inactive object and a disabled Image are two separate ways out of the draw list, and
  // neither name may appear below.
  RectTransform* hidden = box(popup->gameObject(), "Hidden", {0, 0}, {10, 10});
  image(hidden);
  hidden->gameObject().setActive(false);
  RectTransform* off = box("Off", {0, 0}, {10, 10});
  image(off)->setEnabled(false);

  Canvas* top = uiCreateCanvas(world, "Top", CanvasSpace::Screen, 5);
  image(box(top->gameObject(), "Toast", {540, 200}, {300, 80}));
  // Made after, sorted before.
  Canvas* bottom = uiCreateCanvas(world, "Bottom", CanvasSpace::Screen, -5);
  image(box(bottom->gameObject(), "Floor", {540, 200}, {300, 80}));

  std::vector<std::string> names;
  for (const UiDrawItem& item : ui.drawList()) names.push_back(item.object->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Floor", "Back", "Popup", "Label", "Toast"}));

  auto items = ui.drawList();
  EXPECT_FLOAT_EQ(items[2].color.a, 0.5f);
  ASSERT_NE(items[3].text, nullptr);
  // The label's own 0.8 is multiplied by its group's 0.5 and the popup's 0.5, which gives 0.2.
  EXPECT_FLOAT_EQ(items[3].color.a, 0.8f * 0.25f) << "nested groups multiply";
  EXPECT_EQ(items[3].text->text, "Sold!");

  // The label moves along with its parent, and the change stays inside this canvas: Floor and
  // Toast keep their places at the ends.
  popup->transform().setAsFirstSibling();
  names.clear();
  for (const UiDrawItem& item : ui.drawList()) names.push_back(item.object->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Floor", "Popup", "Label", "Back", "Toast"}));

  top->setEnabled(false);
  EXPECT_EQ(ui.drawList().size(), 4u) << "a switched-off canvas draws nothing";
}

TEST_F(UiTest, ButtonStateTintsItsImage) {
  int clicks = 0;
  Button* b = button("Play", {540, 960}, {300, 120}, clicks);
  // Finds the button's draw item by its object. The negative colour matches no real tint, so a
  // button missing from the list fails the comparison instead of passing by chance.
  auto tintOf = [&] {
    for (const UiDrawItem& item : ui.drawList())
      if (item.object == &b->gameObject()) return item.color;
    return Color(-1, -1, -1, -1);
  };
  EXPECT_EQ(tintOf(), b->colors.normal);
  press({540, 960});
  EXPECT_EQ(b->state(), ButtonState::Pressed);
  EXPECT_EQ(tintOf(), b->colors.pressed);
  input.pointerMoveTo({100, 100});
  frames(1);
  EXPECT_EQ(b->state(), ButtonState::Normal) << "held but no longer over it";
  release();
  b->interactable = false;
  // No frame runs between clearing the flag and this read, so the draw list has to work out the
  // tint from the button's current state.
  EXPECT_EQ(tintOf(), b->colors.disabled);
}
