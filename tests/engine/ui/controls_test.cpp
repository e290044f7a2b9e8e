// The on-screen stick and the look area feed the named axes of Input.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.hpp"

using namespace ef;
using ui_testing::UiTest;

namespace {

// Drives an on-screen stick and a look pad with simulated presses and reads the results back
// through the named axes of Input. SetUp builds the stick once per test, and its knob must be
// assigned as the handle for its position to follow the finger. Each test then presses, moves and
// releases in order, since every expected value depends on where the finger was before.
class ControlsTest : public UiTest {
 protected:
  const Vec2 centre{300, 300};
  Joystick* stick = nullptr;
  RectTransform* knob = nullptr;

  void SetUp() override {
    RectTransform* base = box("Joystick", centre, {300, 300});
    stick = base->gameObject().addComponent<Joystick>();
    knob = uiCreateElement(base->gameObject(), "Knob");
    knob->gameObject().addComponent<Image>()->sprite = "stick_knob";
    stick->handle = knob;
  }
};

}  // namespace

TEST_F(ControlsTest, StickFollowsTheFingerWithinItsRadiusAndCentresOnRelease) {
  press(centre + Vec2(75, 0));
  EXPECT_FLOAT_EQ(input.axis("Move X"), 0.5f);
  EXPECT_FLOAT_EQ(input.axis("Move Y"), 0.0f);
  EXPECT_TRUE(stick->held());

  // The finger is 600 away but the base is 300 wide, so value and knob stop at the radius of 150.
  moveTo(centre + Vec2(0, 600));
  EXPECT_NEAR(input.axis("Move Y"), 1.0f, 1e-5f) << "beyond the rim the value stays on the unit circle";
  EXPECT_NEAR(input.axis("Move X"), 0.0f, 1e-5f);
  EXPECT_NEAR(knob->anchoredPosition.y, 150.0f, 1e-3f);

  moveTo(centre + Vec2(-300, -300));
  EXPECT_NEAR(glm::length(stick->value()), 1.0f, 1e-5f);
  // A full diagonal push is scaled to length 1, so each part is about -0.707, not -1.
  EXPECT_LT(input.axis("Move X"), -0.7f);

  release();
  EXPECT_EQ(input.axis("Move X"), 0.0f);
  EXPECT_EQ(input.axis("Move Y"), 0.0f);
  EXPECT_EQ(knob->anchoredPosition, Vec2(0));
}

TEST_F(ControlsTest, StickSwitchedOffWhileHeldLetsGo) {
  press(centre + Vec2(0, 150));
  EXPECT_FLOAT_EQ(input.axis("Move Y"), 1.0f);
  stick->gameObject().setActive(false);
  // No frame runs after the switch-off, so the axis has to be cleared at once.
  EXPECT_EQ(input.axis("Move Y"), 0.0f);
  moveTo(centre + Vec2(0, 100));
  EXPECT_EQ(input.axis("Move Y"), 0.0f) << "a hidden stick ignores the finger";
  release();
}

TEST_F(ControlsTest, LookAreaGivesThisFramesMotionInReferencePixels) {
  RectTransform* area = box("Look", {800, 1200}, {500, 800});
  auto* look = area->gameObject().addComponent<LookArea>();
  look->sensitivity = 0.05f;

  press({800, 1200});
  EXPECT_EQ(input.virtualAxis("Camera X"), 0.0f);
  moveTo({810, 1196});
  // The motion is (10, -4) and the sensitivity 0.05, which gives 0.5 and -0.2.
  EXPECT_FLOAT_EQ(input.virtualAxis("Camera X"), 0.5f);
  EXPECT_FLOAT_EQ(input.virtualAxis("Camera Y"), -0.2f);
  frames(1);
  EXPECT_EQ(input.virtualAxis("Camera X"), 0.0f) << "a still finger turns nothing";
  moveTo({830, 1196});
  EXPECT_FLOAT_EQ(input.axis("Camera X"), 1.0f);
  release();
  EXPECT_EQ(input.virtualAxis("Camera X"), 0.0f);

  // On a half-size screen the same motion in pixels is twice as far in reference pixels.
  world.screen() = {540, 960};
  press({400, 600});
  moveTo({405, 600});
  // At scale 0.5, 5 screen pixels are 10 reference pixels, and 10 * 0.05 is 0.5.
  EXPECT_FLOAT_EQ(input.virtualAxis("Camera X"), 0.5f);
  release();
  EXPECT_EQ(stick->value(), Vec2(0)) << "the stick never saw these presses";
}

// A slider follows the finger along its track in steps, tells its operation the value in whole
// percent at each change (not while the finger holds still), and takes up a value written from
// outside; a stored value shown with setValue tells nobody.
TEST_F(ControlsTest, SliderFollowsTheFingerInStepsAndTellsItsOperationInPercent) {
  RectTransform* track = box("MusicSlider", {540, 1000}, {600, 132});
  image(track);
  auto* slider = track->gameObject().addComponent<Slider>();
  auto* menu = canvas->gameObject().addComponent<ui_testing::Menu>();
  slider->bind(menu, "BtnLevel");
  slider->steps = 10;
  RectTransform* fillRt = uiCreateElement(track->gameObject(), "Fill");
  auto* fill = fillRt->gameObject().addComponent<Image>();
  fill->type = ImageType::Filled;
  slider->fill = fill;
  slider->setValue(0.8f);
  frames(1);
  EXPECT_TRUE(menu->calls.empty()) << "showing the stored value is no change";
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.8f);

  press({240 + 600 * 0.33f, 1000});  // the track runs from x 240 to 840
  EXPECT_FLOAT_EQ(slider->value, 0.3f);
  moveTo({240 + 600 * 0.31f, 1010});
  moveTo({240 + 600 * 0.62f, 1010});
  moveTo({2000, 1010});
  release();
  EXPECT_EQ(menu->calls, (std::vector<std::string>{"BtnLevel 30", "BtnLevel 60", "BtnLevel 100"}));
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);

  slider->value = 0.44f;  // a script's `set field MusicSlider Slider.value 0.44`
  frames(1);
  EXPECT_EQ(menu->calls.back(), "BtnLevel 40");
  slider->interactable = false;
  press({250, 1000});
  release();
  EXPECT_EQ(menu->calls.back(), "BtnLevel 40") << "a slider that is not interactable stays";
}
