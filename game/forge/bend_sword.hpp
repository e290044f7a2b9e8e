#pragma once
// Straightening the cast blade on the anvil.
//
// BendSword (on every bend point: a box collider, tag "BendSword") draws its blade segment `obj`
// at the local rotation (0, 0, startValue) every frame. Once startValue is exactly 0 the point
// is straight: counted once in GameManager::StraightSwordCounter and its collider switched off.
// A value that steps past 0 stays bent (and hittable) for good.
//
// HitSword (on each anvil hammer, beside the collider that strikes) takes decreaseValue off a
// bend point at every trigger contact with it, with particles, a 10 ms vibration and the
// "SwordHit" sound. At four straight points the blade is finished once: final materials, the
// anvil hammers go, "Victory" plays, the forge camera and the sword move to the show pose over
// 1 s; then the popup opens, the sword spins, and 4 s later ForgeHandler::Static->StopForge().
//
//   bend->straight()      counted as straight
//   hit->finished()       the blade has been finished (the show has begun)

#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"

class BendSword : public ef::Component {
 public:
  ef::Ref<ef::GameObject> obj;
  float startValue = 0;     // degrees
  float decreaseValue = 0;  // degrees per hit

  void update() override;

  [[nodiscard]] bool straight() const { return once; }
  const ef::FieldTable* fields() const override;

 private:
  bool once = false;
  bool missingLogged = false;
};

class HitSword : public ef::Component {
 public:
  ef::Ref<ef::ParticleSystem> part;
  ef::Ref<ef::SkinnedMeshRenderer> smr;
  ef::Ref<ef::MeshRenderer> mr;
  std::shared_ptr<ef::Material> mat;
  std::vector<std::shared_ptr<ef::Material>> mats;

  void onTriggerBegin(ef::Collider& other) override;
  void update() override;

  [[nodiscard]] bool finished() const { return once; }
  const ef::FieldTable* fields() const override;

 private:
  void finish();
  void showStep();

  bool once = false;
};
