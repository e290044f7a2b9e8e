#pragma once
// On-screen controls that feed the named axes of Input (engine/input/input.hpp).
//
// Joystick: a stick centred in its rect. While held, the finger's offset from the centre,
// divided by the stick's radius (half the rect's shorter side) and kept within the unit
// circle, is written to the "Move X" and "Move Y" virtual axes; on release (or when the
// stick is switched off) both go back to 0. The optional knob follows the finger.
//   stick->value(), held(), horizontalAxis / verticalAxis names, handleRange, deadZone, handle
//
// LookArea: a drag area for the camera. While held, the pointer's motion in this frame, in
// reference pixels times `sensitivity`, is written to "Camera X" and "Camera Y"; a still
// pointer gives 0, and so does the release.
//   look->value(), xAxis / yAxis names, sensitivity
//
// Both take presses over their own rect (no raycast graphic needed) and are drawn by whatever
// images their objects carry. Each follows one finger at a time, the pointer's or another
// finger of a touch screen, so a thumb on each works at once.

#include <string>

#include "engine/ui/pointer_target.hpp"
#include "engine/ui/rect_transform.hpp"

namespace ef {

class Joystick : public PointerTarget {
 public:
  std::string horizontalAxis = "Move X";
  std::string verticalAxis = "Move Y";
  float handleRange = 1;  // knob travel as a share of the radius
  float deadZone = 0;     // offsets shorter than this (share of the radius) read 0
  Ref<RectTransform> handle;

  [[nodiscard]] Vec2 value() const { return value_; }
  [[nodiscard]] bool held() const { return held_; }

  [[nodiscard]] bool takesPressesItself() const override { return true; }
  [[nodiscard]] bool takesAnyFinger() const override { return true; }
  void uiPress(const UiPointerEvent& e) override;
  void uiDrag(const UiPointerEvent& e) override;
  void uiRelease(const UiPointerEvent& /*e*/, bool /*overSelf*/) override { reset(); }
  void uiCancel() override { reset(); }
  void onDisable() override { reset(); }

 private:
  void follow(Vec2 screenPoint);
  void reset();
  void publish();

  Vec2 value_{0};
  bool held_ = false;
};

class LookArea : public PointerTarget {
 public:
  std::string xAxis = "Camera X";
  std::string yAxis = "Camera Y";
  float sensitivity = 0.05f;  // axis units per reference pixel moved in one frame

  [[nodiscard]] Vec2 value() const { return value_; }

  [[nodiscard]] bool takesPressesItself() const override { return true; }
  [[nodiscard]] bool takesAnyFinger() const override { return true; }
  void uiPress(const UiPointerEvent& e) override;
  void uiDrag(const UiPointerEvent& e) override;
  void uiRelease(const UiPointerEvent& /*e*/, bool /*overSelf*/) override { reset(); }
  void uiCancel() override { reset(); }
  void onDisable() override { reset(); }

 private:
  void reset();
  void publish();

  Vec2 value_{0};
  bool held_ = false;
};

}  // namespace ef
