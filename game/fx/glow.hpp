#pragma once
// Glow pulses: a mesh blinks by switching "_EMISSION" on its first material, on for firstDelay
// seconds of game time, off for secondDelay, again and again, starting on. Both act on the
// renderer's own material instance (Renderer::material()), so other objects sharing the
// material never blink with it. The delays are read as each wait begins.
//
// GlowObject: starts blinking on the first frame its object is active and finds its renderer
// anew at each switch; once its object has been switched off it stays still.
// EmissionM: takes its object's renderer each time it is enabled and starts a fresh pulse, on
// first; disabling it stops the pulse and leaves the object unlit.
//
//   glow->firstDelay = 0.5f;  glow->secondDelay = 2;    (defaults 1 and 1)
//   emission->lit()            the emission is on now
//   fields for scripts: firstDelay, secondDelay; EmissionM also skin (its renderer's object)

#include "engine/core/component.hpp"
#include "engine/render/renderer.hpp"

class GlowObject : public ef::Component {
 public:
  float firstDelay = 1;
  float secondDelay = 1;

  void start() override;

  const ef::FieldTable* fields() const override;

 private:
  ef::Routine pulse();
  void setEmission(bool on);
};

class EmissionM : public ef::Component {
 public:
  float firstDelay = 1;
  float secondDelay = 1;

  void onEnable() override;
  void onDisable() override;

  [[nodiscard]] bool lit() const;

  const ef::FieldTable* fields() const override;

 private:
  ef::Routine pulse();
  void setEmission(bool on);

  ef::Ref<ef::Renderer> skin;
  ef::RoutineId routine = 0;
};
