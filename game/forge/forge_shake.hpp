#pragma once
// The forge camera's shake: a stone breaking, a bend struck or the finished sword's reveal kicks
// it, and it settles within a quarter of a second. It moves the camera only between the frame's
// tweens and its drawing, so the tweens that carry the camera never see it.
//
//   ForgeShake (scene singleton): camera; kick(metres) shakes by at least that much (not at all
//   while the player has "ReducedMotion" on)
//   StrikeShake: bends (the sword's bend points); kicks when any bend's angle changes
//   ShakeWhenMade: kicks as its object starts (on a stone's burst)

#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/singleton.hpp"
#include "engine/math/math.hpp"

namespace ef {
class GameObject;
}
class BendSword;

class ForgeShake : public ef::Singleton<ForgeShake> {
 public:
  ef::Ref<ef::GameObject> camera;

  void kick(float metres);
  void update() override;
  void afterMotion() override;

 private:
  float amplitude_ = 0;
  float phase_ = 0;
  ef::Vec3 applied_{0};
};

class StrikeShake : public ef::Component {
 public:
  std::vector<ef::Ref<BendSword>> bends;

  void update() override;

 private:
  bool seen_ = false;
  float last_ = 0;
};

class ShakeWhenMade : public ef::Component {
 public:
  void start() override;
};
