// Press routing through Input: clicks, blocking, canvases, world objects behind UI, hover.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace ef;
using ui_testing::Menu;
using ui_testing::PointerProbe;
using ui_testing::UiTest;

namespace {
// A 300 x 120 button centred here covers x 390 to 690 and y 900 to 1020, which leaves kAside well
// outside it.
const Vec2 kCentre{540, 960};
const Vec2 kAside{100, 100};
}  // namespace

TEST_F(UiTest, ButtonClicksOnlyWhenReleasedOverItself) {
  int clicks = 0;
  button("Play", kCentre, {300, 120}, clicks);
  // Gives the press at kAside an element of its own to land on, so the third case below begins on
  // another element and not on empty space.
  image(box("Background", kAside, {150, 150}));

  press(kCentre);
  EXPECT_EQ(clicks, 0) << "nothing happens on the press itself";
  release();
  EXPECT_EQ(clicks, 1);

  press(kCentre);
  moveTo(kAside);
  release();
  EXPECT_EQ(clicks, 1) << "dragged off before release";

  press(kAside);
  moveTo(kCentre);
  release();
  EXPECT_EQ(clicks, 1) << "a press that began elsewhere does not click";

  press(kCentre);
  moveTo(kAside);
  // 100 to the right is x 640, still inside the button's edge at 690. Leaving in between does not
  // cancel the press; what counts is where it began and where it ends.
  moveTo(kCentre + Vec2(100, 0));
  release();
  EXPECT_EQ(clicks, 2) << "back over the button before release";
}

TEST_F(UiTest, PanelAboveButtonBlocksUnlessItsGroupLetsPressesThrough) {
  struct Case {
    bool blocks;
    float alpha;
    int clicks;
  };
  // The alpha varies only to show that it has no say: a group at alpha 0 still blocks, and one at
  // alpha 1 lets presses through when blocksInput is false.
  const Case cases[] = {{true, 1, 0}, {true, 0, 0}, {false, 1, 1}, {false, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("blocksInput " + std::to_string(c.blocks) + " alpha " + std::to_string(c.alpha));
    int clicks = 0;
    Button* b = button("Buy", kCentre, {300, 120}, clicks);
    RectTransform* panel = fullScreen("Panel");
    image(panel)->color = Color(0, 0, 0, 0.6f);
    auto* group = panel->gameObject().addComponent<CanvasGroup>();
    group->blocksInput = c.blocks;
    group->alpha = c.alpha;
    // A button of the panel itself must not take a press that passes through.
    int panelClicks = 0;
    RectTransform* inner = box(panel->gameObject(), "Inner", kCentre, {100, 100});
    image(inner);
    inner->gameObject().addComponent<Button>()->onClick = [&] { ++panelClicks; };

    tap(kCentre);
    EXPECT_EQ(clicks, c.clicks);
    // The group's setting covers its children too. When it blocks, the inner button gets the tap;
    // when it does not, the tap passes the inner button as well and reaches the one behind.
    EXPECT_EQ(panelClicks, c.blocks ? 1 : 0);
    // Each round builds its own button and panel at the same spot. Left in place, they would take
    // part in the next round's hit test, and the inner button's onClick would refer to a
    // panelClicks that no longer exists.
    world.destroy(&b->gameObject());
    world.destroy(&panel->gameObject());
    frames(1);
  }
}

TEST_F(UiTest, SwitchedOffCanvasTakesNoPresses) {
  int clicks = 0;
  button("Play", kCentre, {300, 120}, clicks);
  // Only the Canvas component is switched off; its object and the button stay active, and the
  // canvas alone has to keep the press away.
  canvas->setEnabled(false);
  EXPECT_EQ(ui.hitTest(kCentre), nullptr);
  tap(kCentre);
  EXPECT_EQ(clicks, 0);
  canvas->setEnabled(true);
  tap(kCentre);
  EXPECT_EQ(clicks, 1);

  // A canvas inside the tree hides only its own subtree.
  RectTransform* sub = fullScreen("Sub");
  Canvas* inner = sub->gameObject().addComponent<Canvas>();
  int innerClicks = 0;
  RectTransform* rt = box(sub->gameObject(), "InnerButton", kAside, {100, 100});
  image(rt);
  rt->gameObject().addComponent<Button>()->onClick = [&] { ++innerClicks; };
  inner->setEnabled(false);
  tap(kAside);
  // The inner canvas spans the screen but is off, so this tap still reaches the outer button and
  // brings its count to 2.
  tap(kCentre);
  EXPECT_EQ(innerClicks, 0);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, WorldObjectBehindUiGetsNoPress) {
  GameObject* crate = world.createObject("Crate");
  auto* probe = crate->addComponent<PointerProbe>();
  // The picker returns the crate for every point, so whether the probe counts a press depends only
  // on the UI in front of it.
  input.setWorldPicker([&](Vec2) { return crate; });
  image(box("Panel", kCentre, {400, 400}));

  tap(kCentre);
  EXPECT_EQ(probe->downs, 0);
  tap(kAside);
  EXPECT_EQ(probe->downs, 1) << "outside the panel the press reaches the world";
  EXPECT_EQ(probe->ups, 1);

  // A transparent full-screen image swallows every press, with nothing to click on it.
  RectTransform* cover = fullScreen("ZeroAlphaImage");
  // Blocking goes by the image's presence and its takesPresses flag, not by what can be seen, so a
  // fully clear colour still stops the tap.
  image(cover)->color = kClear;
  tap(kAside);
  EXPECT_EQ(probe->downs, 1);
  EXPECT_TRUE(input.uiHandler()->blocksPointer(kAside));

  // Images that do not take presses, and text labels, let it through.
  cover->gameObject().getComponent<Image>()->takesPresses = false;
  cover->gameObject().addComponent<Text>("Coins: 40");
  tap(kAside);
  EXPECT_EQ(probe->downs, 2);
}

TEST_F(UiTest, ButtonsThatAreNotInteractableSwallowThePressButNeverClick) {
  GameObject* crate = world.createObject("Crate");
  auto* probe = crate->addComponent<PointerProbe>();
  input.setWorldPicker([&](Vec2) { return crate; });
  int clicks = 0;
  Button* b = button("Next", kCentre, {300, 120}, clicks);
  b->interactable = false;
  EXPECT_EQ(b->state(), ButtonState::Disabled);
  tap(kCentre);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(probe->downs, 0);

  b->interactable = true;
  // The button's own flag is true again here. isInteractable() also takes in groups on the objects
  // above it, so a group on the canvas is enough to switch the button off.
  auto* group = canvas->gameObject().addComponent<CanvasGroup>();
  group->interactable = false;
  EXPECT_FALSE(b->isInteractable());
  tap(kCentre);
  EXPECT_EQ(clicks, 0);
  group->interactable = true;
  tap(kCentre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, LaterSiblingAndHigherSortingOrderAreOnTop) {
  int a = 0, b = 0;
  Button* first = button("A", kCentre, {300, 300}, a);
  // A covers x 390 to 690 and B 440 to 740, so kCentre at x 540 lies in both and the order alone
  // decides which one is clicked.
  button("B", kCentre + Vec2(50, 0), {300, 300}, b);
  tap(kCentre);
  EXPECT_EQ(b, 1);
  first->transform().bringToFront();
  tap(kCentre);
  EXPECT_EQ(a, 1);

  // A second canvas made later but sorted below the first one stays underneath.
  Canvas* under = uiCreateCanvas(world, "Under", CanvasSpace::Screen, -1);
  int c = 0;
  RectTransform* rt = box(under->gameObject(), "C", kCentre, {300, 300});
  image(rt);
  rt->gameObject().addComponent<Button>()->onClick = [&] { ++c; };
  tap(kCentre);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(a, 2);
  // Sorting order outranks the order of the roots: at -1 this later canvas lay underneath, at 1 it
  // is on top.
  under->sortingOrder = 1;
  tap(kCentre);
  EXPECT_EQ(c, 1);

  // Of two canvases with the same sorting order the later root is on top, also after a move.
  under->sortingOrder = 0;
  tap(kCentre);
  EXPECT_EQ(c, 2);
  under->transform().setAsFirstSibling();
  tap(kCentre);
  EXPECT_EQ(c, 2);
  // With equal orders the canvas that is now the first root falls behind, so A gets the tap and C
  // stays at 2.
  EXPECT_EQ(a, 3);
}

TEST_F(UiTest, ButtonsRunTheirBoundOperationAndScriptsCanFindThem) {
  GameObject* screen = world.createObject("LevelSelection");
  auto* menu = screen->addComponent<Menu>();
  // The button helper wants a counter, but this test judges the clicks by what the menu records.
  int unused = 0;
  Button* five = button("Level5", {300, 500}, {200, 200}, unused);
  five->bind(menu, "BtnLevel", "5");
  Button* play = button("Play", {800, 500}, {200, 200}, unused);
  play->bind(menu, "BtnPlay");

  Button* found = ui.findButton("BtnLevel", "5");
  ASSERT_EQ(found, five);
  EXPECT_EQ(ui.findButton("BtnLevel", "6"), nullptr);
  EXPECT_EQ(ui.findButton("BtnLevel"), five) << "no argument: any argument";
  tap(found->getComponent<RectTransform>()->screenCenter());
  tap(play->getComponent<RectTransform>()->screenCenter());
  // The argument is passed on only where one was bound: BtnLevel arrives with its 5, BtnPlay as
  // the bare name.
  EXPECT_EQ(menu->calls, (std::vector<std::string>{"BtnLevel 5", "BtnPlay"}));

  five->gameObject().setActive(false);
  EXPECT_EQ(ui.findButton("BtnLevel", "5"), nullptr);
  // The two lookups differ on purpose: findButton passes over buttons that are inactive or not
  // interactable, so its result can be tapped, while buttonsBoundTo also returns inactive ones.
  EXPECT_EQ(ui.buttonsBoundTo("BtnLevel", "5").size(), 1u) << "hidden buttons are still listed";
  five->gameObject().setActive(true);
  five->interactable = false;
  EXPECT_EQ(ui.findButton("BtnLevel", "5"), nullptr);

  LogCapture cap;
  // The operation is looked up by name at the click, so changing the string after bind() takes
  // effect. An unknown name leads to a log line and not to a failed bind.
  play->operation = "BtnMissing";
  tap(play->getComponent<RectTransform>()->screenCenter());
  EXPECT_TRUE(cap.contains("no operation 'BtnMissing'"));
}

TEST_F(UiTest, PointerEnterAndExitBubbleUpThePanel) {
  RectTransform* panel = box("Popup", kCentre, {600, 600});
  image(panel);
  auto* tracker = panel->gameObject().addComponent<PointerProbe>();
  // The children are 200 wide with centres 300 apart, which leaves a gap of 100, so moving to the
  // right one really leaves the left one.
  RectTransform* left = box(panel->gameObject(), "Left", {150, 300}, {200, 200});
  RectTransform* right = box(panel->gameObject(), "Right", {450, 300}, {200, 200});
  image(left);
  image(right);
  auto* leftProbe = left->gameObject().addComponent<PointerProbe>();

  moveTo(kAside);
  EXPECT_EQ(tracker->enters, 0);
  moveTo(left->screenCenter());
  EXPECT_EQ(tracker->enters, 1);
  EXPECT_EQ(leftProbe->enters, 1);
  moveTo(right->screenCenter());
  EXPECT_EQ(leftProbe->exits, 1);
  EXPECT_EQ(tracker->enters, 1) << "moving between children stays inside the panel";
  EXPECT_EQ(tracker->exits, 0);
  frames(3);
  EXPECT_EQ(tracker->enters, 1) << "a still pointer sends nothing";
  moveTo(kAside);
  EXPECT_EQ(tracker->exits, 1);

  moveTo(kCentre);
  EXPECT_EQ(tracker->enters, 2);
  input.setPointerPresent(false);
  // The pointer's absence is taken up when a frame runs; the exit is counted after it.
  frames(1);
  EXPECT_EQ(tracker->exits, 2) << "a lifted finger leaves every element";

  input.setPointerPresent(true);
  moveTo(kCentre);
  EXPECT_EQ(tracker->enters, 3);
  // The pointer has not moved and the tracker's own object is now inactive, yet the exit must
  // still reach it, or enters and exits would no longer pair up.
  panel->gameObject().setActive(false);
  frames(1);
  EXPECT_EQ(tracker->exits, 3) << "a popup closed under the pointer is left too";
}

TEST_F(UiTest, RotatedAndScaledElementsAreHitWhereTheyAreDrawn) {
  int clicks = 0;
  Button* b = button("Bar", kCentre, {400, 40}, clicks);
  // The flat bar reaches only y 940 to 980, and this point is at y 1110. Turned by 90 degrees, the
  // bar spans y 760 to 1160 and covers it.
  const Vec2 above = kCentre + Vec2(0, 150);
  tap(above);
  EXPECT_EQ(clicks, 0);
  b->transform().setLocalEulerAngles({0, 0, 90});
  tap(above);
  EXPECT_EQ(clicks, 1) << "turned upright, the bar covers the point above its centre";
  b->transform().setLocalEulerAngles({0, 0, 0});
  b->transform().setLocalScale({1, 5, 1});
  // Five times the height is 200, so the bar now reaches up to y 1060 and the tap at y 1050 falls
  // just inside.
  tap(kCentre + Vec2(0, 90));
  EXPECT_EQ(clicks, 2);
  // Seen edge-on (a page turned by 90 degrees about y) it covers nothing.
  b->transform().setLocalScale({1, 1, 1});
  b->transform().setLocalEulerAngles({0, 90, 0});
  // Facing the screen, the bar would cover this point, as it spans x 340 to 740. Edge-on its width
  // shrinks to nothing, and the hit test has to return null for a rect without area.
  EXPECT_EQ(ui.hitTest(kCentre + Vec2(100, 0)), nullptr);
}
