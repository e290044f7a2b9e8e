/*
 * Reads the movement axes each frame from the source the flag selects and passes them to the
 * motor, which uses them in its physics steps.
 */
#include "engine/character/character_input.hpp"

#include "engine/character/character_motor.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

namespace ef {

void CharacterInput::setMobileInputMode(bool on) {
  mobileMode_ = on;
  if (GameObject* ui = mobileUi.get()) ui->setActive(on);
}

void CharacterInput::wake() {
  setMobileInputMode(flag());
  motor_ = getComponent<CharacterMotor>();
  if (!motor_) log::warn("CHARACTER", "'", name(), "' has input but no motor to drive");
}

void CharacterInput::update() {
  // Looks again each frame while there is no motor, so one added after wake() is still picked up.
  if (!motor_) motor_ = getComponent<CharacterMotor>();
  CharacterMotor* m = motor_.get();
  if (!m) return;
  // Stays zero when input is disabled and is still handed over, which replaces the last axes the
  // motor held.
  Vec2 a(0);
  if (m->inputEnabled) {
    const Input& in = world().service<Input>();
    if (flag())
      a = {in.axis(horizontalAxis), in.axis(verticalAxis)};
    else
      a = {in.keyboardAxis(horizontalAxis), in.keyboardAxis(verticalAxis)};
  }
  axes_ = a;
  m->setMoveInput(a);
}

}  // namespace ef
