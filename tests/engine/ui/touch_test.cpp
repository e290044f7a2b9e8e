// Fingers of a touch screen: the first is the pointer, and the on-screen stick and look pad each
// follow a finger of their own, so a thumb on each walks and looks at once.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.hpp"

using namespace ef;
using ui_testing::UiTest;

namespace {

class TouchTest : public UiTest {
 protected:
  const Vec2 stickAt{250, 300};
  const Vec2 lookAt{830, 300};
  const Vec2 buttonAt{540, 1500};
  Joystick* stick = nullptr;
  LookArea* look = nullptr;
  int clicks = 0;

  void SetUp() override {
    stick = box("Stick", stickAt, {300, 300})->gameObject().addComponent<Joystick>();
    look = box("Look", lookAt, {300, 300})->gameObject().addComponent<LookArea>();
    look->sensitivity = 0.05f;
    button("Play", buttonAt, {300, 150}, clicks);
  }
  void down(int id, Vec2 p) { input.touchDown(id, p), frames(1); }
  void move(int id, Vec2 p) { input.touchMove(id, p), frames(1); }
  void up(int id, Vec2 p) { input.touchUp(id, p), frames(1); }
};

}  // namespace

TEST_F(TouchTest, TwoThumbsWalkAndLookAtOnce) {
  down(7, stickAt + Vec2(0, 150));  // the first finger: the pointer, on the stick
  down(3, lookAt);                  // the second: the look pad's own
  EXPECT_EQ(input.pointerTouch(), 7);
  EXPECT_EQ(input.touchCount(), 2);
  EXPECT_FLOAT_EQ(input.axis("Move Y"), 1.0f);

  // Both move in the same frame: each control follows its own finger only.
  input.touchMove(7, stickAt + Vec2(75, 0));
  input.touchMove(3, lookAt + Vec2(10, 0));
  frames(1);
  EXPECT_FLOAT_EQ(input.axis("Move X"), 0.5f);
  EXPECT_NEAR(input.axis("Move Y"), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(input.axis("Camera X"), 0.5f);
  EXPECT_EQ(input.pointerPosition(), stickAt + Vec2(75, 0)) << "the pointer is the first finger";

  // The first thumb lifts: the stick centres, the look pad still follows the second.
  up(7, stickAt + Vec2(75, 0));
  EXPECT_EQ(input.axis("Move X"), 0.0f);
  EXPECT_FALSE(input.pointerHeld());
  move(3, lookAt + Vec2(30, 0));
  EXPECT_FLOAT_EQ(input.axis("Camera X"), 1.0f);
  EXPECT_EQ(ui.fingerTarget(3), look);

  // A new finger while the second still holds the pad is the pointer again: it takes the stick.
  down(9, stickAt + Vec2(-150, 0));
  EXPECT_EQ(input.pointerTouch(), 9);
  EXPECT_FLOAT_EQ(input.axis("Move X"), -1.0f);
  up(3, lookAt + Vec2(30, 0));
  EXPECT_EQ(input.axis("Camera X"), 0.0f);
  up(9, stickAt);
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_EQ(input.axis("Move X"), 0.0f);
}

TEST_F(TouchTest, OnlyThePointersFingerPressesButtons) {
  down(1, stickAt);
  // A second finger on a button while the first holds the stick: no click, no hold.
  down(2, buttonAt);
  up(2, buttonAt);
  EXPECT_EQ(clicks, 0);
  up(1, stickAt);
  // Alone, a finger is the pointer and taps the button.
  down(4, buttonAt);
  up(4, buttonAt);
  EXPECT_EQ(clicks, 1);
}

TEST_F(TouchTest, AControlFollowsOneFingerAtATime) {
  down(1, lookAt);                   // the pointer holds the look pad
  down(2, stickAt + Vec2(0, 150));   // a second finger takes the stick
  down(3, stickAt + Vec2(0, -150));  // a third on the held stick is ignored
  EXPECT_FLOAT_EQ(input.axis("Move Y"), 1.0f);
  move(3, stickAt + Vec2(-150, 0));
  EXPECT_FLOAT_EQ(input.axis("Move Y"), 1.0f);
  EXPECT_NEAR(input.axis("Move X"), 0.0f, 1e-6f);
  EXPECT_EQ(ui.fingerTarget(3), nullptr);
  up(3, stickAt);
  EXPECT_TRUE(stick->held()) << "lifting the ignored finger lets nothing go";

  // The pointer lifts and lands again on the stick the second finger holds: swallowed.
  up(1, lookAt);
  down(5, stickAt + Vec2(150, 0));
  EXPECT_EQ(input.pointerTouch(), 5);
  EXPECT_FLOAT_EQ(input.axis("Move Y"), 1.0f);
  EXPECT_EQ(ui.pressedTarget(), nullptr);
  up(5, stickAt);
  EXPECT_TRUE(stick->held());
  up(2, stickAt);
  EXPECT_FALSE(stick->held());
}

TEST_F(TouchTest, FingersLetGoOnFocusLossSceneLoadAndWhenTheControlGoes) {
  down(1, stickAt + Vec2(0, 150));
  down(2, lookAt);
  input.releaseAll();
  frames(1);
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(stick->held());
  EXPECT_FALSE(input.pointerHeld());
  EXPECT_EQ(input.axis("Move Y"), 0.0f);

  // Switched off under a second finger: it lets go, and the finger no longer drives it.
  down(1, buttonAt);
  down(2, stickAt + Vec2(0, 150));
  EXPECT_FLOAT_EQ(input.axis("Move Y"), 1.0f);
  stick->gameObject().setActive(false);
  frames(1);
  EXPECT_EQ(input.axis("Move Y"), 0.0f);
  stick->gameObject().setActive(true);
  move(2, stickAt + Vec2(0, -150));
  EXPECT_EQ(input.axis("Move Y"), 0.0f);
  up(2, stickAt);
  up(1, buttonAt);
  EXPECT_EQ(clicks, 1) << "the pointer's finger was the button's all along";

  // Held across a scene load, a second finger follows nothing in the next scene.
  down(1, buttonAt);
  down(2, lookAt);
  input.sceneUnloading();
  ui.sceneUnloading();
  move(2, lookAt + Vec2(20, 0));
  EXPECT_EQ(input.axis("Camera X"), 0.0f);
  EXPECT_EQ(ui.fingerTarget(2), nullptr);
  up(2, lookAt);
  up(1, buttonAt);
  EXPECT_EQ(input.touchCount(), 0);
}
