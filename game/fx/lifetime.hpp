#pragma once
// Components that manage their own object's lifetime when it is switched on or off.
//
// DestroyObject removes its object `time` seconds after it is switched on, and at once when it
// is switched off. DisableObject hides its object `time` seconds after it is switched on
// (clearing the "pointer over a popup" flag as it goes).

#include "engine/core/engine.hpp"

class DestroyObject : public ef::Component {
 public:
  float time = 1;
  void onEnable() override;
  void onDisable() override;
};

class DisableObject : public ef::Component {
 public:
  float time = 1;
  void onEnable() override;
  void Disable();
  const ef::OperationTable* operations() const override;
};
