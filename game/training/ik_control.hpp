#pragma once
// IKControl, on the runner (the object of its Animator): pins hands and feet to target points
// when the animator computes limb goals, and switches the body between physics and frozen.
//
// Limb goals, each time the animator asks (nothing when `player`'s animator is missing or
// switched off):
//   ikActive off: the right hand's position and rotation weights go to 0 (the other limbs keep
//                 theirs)
//   ikActive on:  every limb's weights go to 1 (right hand, left hand, right foot, left foot),
//                 then each limb whose point in IKPoints is set reaches for that point's world
//                 position and rotation (left hand, right hand, right foot, left foot); an empty
//                 point is skipped
// DisableRagdoll(active): every rigid body in `player`'s active hierarchy (itself included)
//   becomes physics-driven (active) or kinematic (not), then every collider there is switched
//   on (active) or off (not).
//
//   ik->ikActive, IKPoints.rightHand / leftHand / rightFoot / leftFoot, player
//   fields for scripts: animator, ikActive, IKPoints.rightHand (and the other three), player;
//   references read as the names of their objects
//   operation DisableRagdoll true|false (1 and 0 also do)

#include "engine/anim/animator.hpp"
#include "engine/core/component.hpp"

class IKControl : public ef::Component, public ef::AnimatorIKListener {
 public:
  struct IKPointsClass {
    ef::Ref<ef::GameObject> rightHand;
    ef::Ref<ef::GameObject> leftHand;
    ef::Ref<ef::GameObject> rightFoot;
    ef::Ref<ef::GameObject> leftFoot;
  };

  bool ikActive = false;
  IKPointsClass IKPoints;
  ef::Ref<ef::GameObject> player;

  void wake() override;
  void update() override {}
  void onAnimatorIK(ef::Animator& a) override;
  void DisableRagdoll(bool active);

  const ef::FieldTable* fields() const override;
  const ef::OperationTable* operations() const override;

 private:
  ef::Ref<ef::Animator> animator;
};
