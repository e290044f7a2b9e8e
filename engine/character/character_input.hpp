#pragma once
// CharacterInput: chooses where the character's movement axes come from and hands them to the
// CharacterMotor on the same object, every frame.
//
// `mobileControls` tells whether the on-screen controls are the input source (the game wires it
// to its own state; unset reads false). When the component wakes its mobile-input mode is set
// to match the flag, which also shows or hides `mobileUi` (the on-screen stick) when one is
// given; later the mode changes only through setMobileInputMode. Every frame, while the motor's
// inputEnabled is true:
//   flag true:   the on-screen stick's virtual axes plus the keyboard's arrows and WASD
//                (Input::axis: their sum, clamped to [-1, 1] per axis)
//   flag false:  the keyboard alone (the stick's virtual values are ignored)
// While inputEnabled is false the motor gets zero axes.
//
//   in->mobileControls, horizontalAxis ("Move X"), verticalAxis ("Move Y"), mobileUi
//   in->mobileInputMode() / setMobileInputMode(on)
//   in->axes()      what was handed to the motor last frame

#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace ef {

class CharacterMotor;

class CharacterInput : public Component {
 public:
  std::function<bool()> mobileControls;
  std::string horizontalAxis = "Move X";
  std::string verticalAxis = "Move Y";
  Ref<GameObject> mobileUi;

  [[nodiscard]] bool mobileInputMode() const { return mobileMode_; }
  void setMobileInputMode(bool on);
  [[nodiscard]] Vec2 axes() const { return axes_; }

  void wake() override;
  void update() override;

 private:
  [[nodiscard]] bool flag() const { return mobileControls && mobileControls(); }

  Ref<CharacterMotor> motor_;
  Vec2 axes_{0};
  bool mobileMode_ = false;
};

}  // namespace ef
