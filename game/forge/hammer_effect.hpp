#pragma once
// Hammer swings.
//
// HammerEffect (stone hammer): switched on by its Drag3D while the hammer is held. On: sets
// GameManager::isHammerPicked and swings the head 20 degrees about local x at 180 degrees per
// second, back and forth without end. Off (switched off, removed, or its object switched off):
// clears the flag, stops every tween of the object and puts the head at local (20, 0, 0).
// HammerEffect1 (anvil hammer or one of its children): the same swing with 18 degrees at 100
// degrees per second, leaving the flag alone; off puts the head at local (20, 270, 0).
// Hammer: a hammer that swings by itself while enabled (world rotation to (0, 0, 0) in 1 s,
// restarting from its first rotation without end) and bursts `parti` 1 s after it is enabled
// and every second after that. Switching it off stops both.
//
// The scene adds HammerEffect and HammerEffect1 switched off: the drags switch them on.

#include "engine/core/component.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/tween/tween.hpp"

class HammerEffect : public ef::Component {
 public:
  void onEnable() override;
  void onDisable() override;
};

class HammerEffect1 : public ef::Component {
 public:
  void onEnable() override;
  void onDisable() override;
};

class Hammer : public ef::Component {
 public:
  ef::Ref<ef::ParticleSystem> parti;

  void onEnable() override;
  void onDisable() override;
  const ef::FieldTable* fields() const override;

 private:
  ef::Tween swing;
};
