// Pointer and keys: presses routed to UI or to the collider under the pointer, drags every
// frame while held, releases wherever they happen; the back key and the named axes.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/input/picking.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::kFrame;
using testing_support::WorldTest;

namespace {

struct PointerProbe : Component {
  int down = 0, drags = 0, up = 0;
  void onPointerDown() override { ++down; }
  void onPointerDrag() override { ++drags; }
  void onPointerUp() override { ++up; }
};

struct FakeUi : UiPointerHandler {
  Vec2 panelMin{0, 0}, panelMax{0, 0};
  int downs = 0, ups = 0;
  bool pointerDown(Vec2 p) override {
    bool inside = p.x >= panelMin.x && p.y >= panelMin.y && p.x <= panelMax.x && p.y <= panelMax.y;
    downs += inside;
    return inside;
  }
  void pointerUp(Vec2) override { ++ups; }
};

class PointerTest : public WorldTest {
 protected:
  Input& input = world.service<Input>();
  Camera* cam = nullptr;

  void SetUp() override {
    GameObject* c = world.createObject("Camera");
    c->transform().setPosition({0, 0, -10});
    cam = c->addComponent<Camera>();
    cam->isMain = true;
  }

  GameObject* target(std::string name, Vec3 pos) {
    GameObject* o = world.createObject(std::move(name));
    o->transform().setPosition(pos);
    o->addComponent<BoxCollider>();
    o->addComponent<PointerProbe>();
    return o;
  }

  Vec2 screenOf(Vec3 w) const { return Vec2(cam->worldToScreenPoint(w)); }
  void pressAt(Vec2 p) {
    input.pointerMoveTo(p);
    input.pointerPress();
  }
};

}  // namespace

TEST_F(PointerTest, PressReachesTheObjectDragsRunEveryFrameAndReleaseReachesItAnywhere) {
  GameObject* hammer = target("Hammer", {0, 0, 0});
  auto* probe = hammer->getComponent<PointerProbe>();
  pressAt(screenOf({0.2f, 0.1f, 0}));
  world.frame(kFrame);
  EXPECT_EQ(probe->down, 1);
  EXPECT_EQ(probe->drags, 0);
  EXPECT_EQ(input.pressedObject(), hammer);

  frames(5);  // held still: a drag call every frame regardless
  EXPECT_EQ(probe->drags, 5);
  input.pointerMoveTo({5, 5});  // far off the object
  frames(3);
  EXPECT_EQ(probe->drags, 8);
  input.pointerRelease();
  world.frame(kFrame);
  EXPECT_EQ(probe->up, 1);
  EXPECT_EQ(probe->drags, 8);
  frames(3);
  EXPECT_EQ(probe->drags, 8);
  EXPECT_EQ(probe->down, 1);
}

TEST_F(PointerTest, TheNearestColliderUnderThePointerWinsTriggersIncluded) {
  GameObject* back = target("Back", {0, 0, 5});
  GameObject* front = target("Front", {0, 0, 0});
  front->getComponent<BoxCollider>()->setTrigger(true);
  Vec2 p = screenOf({0, 0, 0});
  EXPECT_EQ(pickObject(world, p), front);
  front->getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_EQ(pickObject(world, p), back);
  back->setActive(false);
  EXPECT_EQ(pickObject(world, p), nullptr);
  back->setActive(true);
  // Behind the camera, or beyond its far plane, nothing is picked.
  back->transform().setPosition({0, 0, -20});
  EXPECT_EQ(pickObject(world, p), nullptr);
  back->transform().setPosition({0, 0, 2000});
  EXPECT_EQ(pickObject(world, p), nullptr);
  // Without a main camera nothing is picked.
  back->transform().setPosition({0, 0, 5});
  ASSERT_EQ(pickObject(world, p), back);
  cam->isMain = false;
  EXPECT_EQ(pickObject(world, p), nullptr);
}

TEST_F(PointerTest, UiTakesThePressFirst) {
  GameObject* box = target("Box", {0, 0, 0});
  auto* probe = box->getComponent<PointerProbe>();
  FakeUi ui;
  Vec2 p = screenOf({0, 0, 0});
  ui.panelMin = p - Vec2(10);
  ui.panelMax = p + Vec2(10);
  input.setUiHandler(&ui);
  pressAt(p);
  frames(3);
  input.pointerRelease();
  world.frame(kFrame);
  EXPECT_EQ(ui.downs, 1);
  EXPECT_EQ(ui.ups, 1);
  EXPECT_EQ(probe->down + probe->drags + probe->up, 0);

  // Declined by the UI (outside its panel), the press goes to the world.
  ui.panelMax = ui.panelMin;
  pressAt(p);
  world.frame(kFrame);
  EXPECT_EQ(probe->down, 1);
  input.setUiHandler(nullptr);
}

TEST_F(PointerTest, QuickTapAndObjectsThatGoAwayWhileHeld) {
  GameObject* box = target("Box", {0, 0, 0});
  auto* probe = box->getComponent<PointerProbe>();
  Vec2 p = screenOf({0, 0, 0});
  pressAt(p);
  input.pointerRelease();
  world.frame(kFrame);
  EXPECT_EQ(probe->down, 1);
  EXPECT_EQ(probe->up, 1);
  EXPECT_EQ(probe->drags, 0);

  // Destroyed while held: drags stop and the release finds nothing; no crash.
  pressAt(p);
  frames(2);
  EXPECT_EQ(probe->drags, 1);
  world.destroy(box);
  frames(3);
  input.pointerRelease();
  frames(1);
  EXPECT_EQ(input.pressedObject(), nullptr);
  // A press on empty space presses nothing.
  pressAt({5, 5});
  world.frame(kFrame);
  EXPECT_EQ(input.pressedObject(), nullptr);
  EXPECT_TRUE(input.pointerHeld());
}

TEST_F(PointerTest, TheFirstFingerIsThePointerOthersNeverReachTheWorld) {
  GameObject* box = target("Box", {0, 0, 0});
  GameObject* other = target("Other", {3, 0, 0});
  auto* probe = box->getComponent<PointerProbe>();
  auto* otherProbe = other->getComponent<PointerProbe>();
  Vec2 p = screenOf({0, 0, 0});
  input.touchDown(11, p);
  world.frame(kFrame);
  EXPECT_EQ(probe->down, 1);
  EXPECT_TRUE(input.pointerHeld());
  EXPECT_TRUE(input.pointerPressedThisFrame());
  // A second finger on another object presses nothing, and the pointer stays with the first.
  input.touchDown(12, screenOf({3, 0, 0}));
  input.touchMove(12, screenOf({3.1f, 0, 0}));
  frames(2);
  EXPECT_EQ(otherProbe->down, 0);
  EXPECT_EQ(input.pressedObject(), box);
  EXPECT_EQ(input.pointerPosition(), p);
  input.touchMove(11, p + Vec2(4, 0));
  world.frame(kFrame);
  EXPECT_EQ(input.pointerPosition(), p + Vec2(4, 0));
  input.touchUp(12, screenOf({3, 0, 0}));
  world.frame(kFrame);
  EXPECT_TRUE(input.pointerHeld()) << "the other finger lifting releases nothing";
  EXPECT_EQ(otherProbe->up, 0);
  input.touchUp(11, p);
  world.frame(kFrame);
  EXPECT_EQ(probe->up, 1);
  EXPECT_FALSE(input.pointerHeld());
  EXPECT_EQ(input.touchCount(), 0);

  // A tap within one frame, and a finger that lands while the mouse holds the pointer.
  input.touchDown(13, p);
  input.touchUp(13, p);
  world.frame(kFrame);
  EXPECT_EQ(probe->down, 2);
  EXPECT_EQ(probe->up, 2);
  pressAt(screenOf({3, 0, 0}));
  input.touchDown(14, p);
  world.frame(kFrame);
  EXPECT_EQ(probe->down, 2);
  EXPECT_EQ(input.pointerTouch(), -1);
  EXPECT_EQ(input.pressedObject(), other);
  input.touchUp(14, p);
  input.pointerRelease();
  world.frame(kFrame);
  EXPECT_EQ(otherProbe->up, 1);
}

TEST_F(PointerTest, BackKeyDownOnlyInItsFrameHeldUntilReleased) {
  input.keyEvent(Key::Back, true);
  world.frame(kFrame);
  EXPECT_TRUE(input.keyDown(Key::Back));
  EXPECT_TRUE(input.key(Key::Back));
  world.frame(kFrame);
  EXPECT_FALSE(input.keyDown(Key::Back));
  EXPECT_TRUE(input.key(Key::Back));
  input.keyEvent(Key::Back, false);
  world.frame(kFrame);
  EXPECT_FALSE(input.key(Key::Back));
  EXPECT_TRUE(input.keyUp(Key::Back));
  // Down and up within one frame still counts as a press that frame.
  input.keyEvent(Key::Back, true);
  input.keyEvent(Key::Back, false);
  world.frame(kFrame);
  EXPECT_TRUE(input.keyDown(Key::Back));
  EXPECT_FALSE(input.key(Key::Back));
}

TEST_F(PointerTest, NamedAxesSumKeysAndOnScreenControls) {
  input.keyEvent(Key::D, true);
  input.keyEvent(Key::Up, true);
  world.frame(kFrame);
  EXPECT_EQ(input.axis("Move X"), 1.0f);
  EXPECT_EQ(input.axis("Move Y"), 1.0f);
  input.setVirtualAxis("Move X", -0.25f);
  EXPECT_EQ(input.axis("Move X"), 0.75f);
  input.setVirtualAxis("Move Y", 0.5f);
  EXPECT_EQ(input.axis("Move Y"), 1.0f);  // clamped
  input.keyEvent(Key::A, true);           // left and right together cancel
  world.frame(kFrame);
  EXPECT_EQ(input.axis("Move X"), -0.25f);
  input.setVirtualAxis("Camera X", 0.4f);
  EXPECT_EQ(input.axis("Camera X"), 0.4f);
  EXPECT_EQ(input.axis("Camera Y"), 0.0f);
  input.releaseAll();
  world.frame(kFrame);
  EXPECT_EQ(input.axis("Move X"), 0.0f);
  EXPECT_EQ(input.axis("Camera X"), 0.0f);
}

// A collider the pointer passes (a character standing before a mould) is looked through: the
// press reaches what lies behind it, and nothing when nothing does.
TEST_F(PointerTest, PressesGoThroughColliderThatLetThePointerPass) {
  GameObject* mould = target("Mould", {0, 0, 2});
  GameObject* body = target("Body", {0, 0, -2});
  EXPECT_EQ(pickObject(world, screenOf({0, 0, 0})), body);
  body->getComponent<BoxCollider>()->passesPointer = true;
  EXPECT_EQ(pickObject(world, screenOf({0, 0, 0})), mould);
  pressAt(screenOf({0, 0, 0}));
  world.frame(kFrame);
  EXPECT_EQ(mould->getComponent<PointerProbe>()->down, 1);
  EXPECT_EQ(body->getComponent<PointerProbe>()->down, 0);
  mould->transform().setPosition({5, 0, 2});
  EXPECT_EQ(pickObject(world, screenOf({0, 0, 0})), nullptr) << "nothing behind it";
}
