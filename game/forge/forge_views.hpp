#pragma once
// How the forge camera shows the work and the finished sword.
//
//   ForgeLens: camera, melt; the bowl view is close to the crucible, so the lens widens there
//              (bowlView degrees) to show the crucible whole, and narrows back (normal) on the
//              way to the pouring view, 40 degrees a second
//   AnvilAway: anvil; sinks it out of the way once the blade is finished (all four bends
//              straight), so the sword rises alone; it is switched off at the bottom
//   GradeBurst: burst, glow (particle systems), card (the finished sword's card); when the card
//              comes up the particles burst in the grade's colour and the camera shakes

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace ef {
class Camera;
class GameObject;
class ParticleSystem;
}  // namespace ef
class MeltingProcess;

class ForgeLens : public ef::Component {
 public:
  ef::Ref<ef::Camera> camera;
  ef::Ref<MeltingProcess> melt;
  float normal = 60, bowlView = 90;

  void update() override;
};

class AnvilAway : public ef::Component {
 public:
  ef::Ref<ef::GameObject> anvil;

  void update() override;

 private:
  bool done_ = false;
};

class GradeBurst : public ef::Component {
 public:
  ef::Ref<ef::ParticleSystem> burst, glow;
  ef::Ref<ef::GameObject> card;

  void update() override;

 private:
  bool shown_ = false;
};
