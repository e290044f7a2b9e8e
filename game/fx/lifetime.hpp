#pragma once
// Components that manage their own object's lifetime or pose when it is switched on or off.
//
// DestroyObject removes its object `time` seconds after it is switched on, and at once when it
// is switched off (so it cannot be switched on again).
// DisableObject hides its object `time` seconds of game time after each switch-on, clearing the
// "pointer over a popup" flag as it goes: a short-lived hint or popup. A switch-off before then
// drops the pending hide, so the next switch-on gets its full time.
// CheckDisblePage puts its object back to the local Euler angles (x, y, z) whenever it is
// switched off: a page hidden in the middle of a turn comes back at rest.
//
//   hint->Disable()     hide now (also an operation)
//   fields for scripts: time (DestroyObject, DisableObject); x, y, z (CheckDisblePage)

#include "engine/core/component.hpp"

class DestroyObject : public ef::Component {
 public:
  float time = 1;
  void onEnable() override;
  void onDisable() override;
  const ef::FieldTable* fields() const override;
};

class DisableObject : public ef::Component {
 public:
  float time = 1;
  void onEnable() override;
  void onDisable() override;
  void Disable();
  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;
};

class CheckDisblePage : public ef::Component {
 public:
  float x = 0;
  float y = 0;
  float z = 0;
  void onDisable() override;
  const ef::FieldTable* fields() const override;
};
