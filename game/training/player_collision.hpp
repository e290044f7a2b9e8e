#pragma once
// PlayerCollision, on the training runner: what the course does to it.
//   - touching a solid "Hurdle": "Hit" sounds, a hit of 120 (hit position (0, 0, 1), force
//     (0, 0, 500)), the interface hides, and the level fails 4 s later; once per level
//   - every physics step on solid "Mud" (the first one included): the health bar drains by
//     0.006; on an empty bar the step is fatal instead (a hit of 120 at the origin without
//     force, then the fail as for a hurdle); once per level. "Mud" (a looping squelch) starts
//     with the drain and plays on while it lasts; it stops 0.12 s after the last drain (the
//     runner left the mud) and at the fatal step; it is not started again every step
//   - entering the "Finish" trigger: "Victory" sounds, the transparent cover shows, the
//     interface hides and the trigger's children switch on; 0.4 s later the main camera goes
//     off and the runner stops, 1 s after that its body freezes, and 5 s later the level is
//     won (6.4 s after the entry); once per level
// Waits are game time. The three reactions have their own flags and may overlap; the gameplay
// controller decides which report counts.
//
//   pc->hurdleHandled() (once), mudHandled() (onetime), finishHandled() (isFinish)
//   fields for scripts: health (its object), once, onetime, isFinish

#include "engine/character/character_health.hpp"
#include "engine/core/component.hpp"

class PlayerCollision : public ef::Component {
 public:
  static constexpr float kHitDamage = 120;
  static constexpr double kSquelchGrace = 0.12;  // seconds without a drain before the squelch stops

  void start() override;
  void onContactEnter(const ef::Contact& c) override;
  void onContactStay(const ef::Contact& c) override;
  void fixedStep() override;
  void onTriggerBegin(ef::Collider& other) override;

  [[nodiscard]] bool hurdleHandled() const { return once; }
  [[nodiscard]] bool mudHandled() const { return onetime; }
  [[nodiscard]] bool finishHandled() const { return isFinish; }

  const ef::FieldTable* fields() const override;

 private:
  void hurdleHit(const ef::Contact& c);
  void mudStep(const ef::Contact& c);
  void damage(const ef::Vec3& hitPosition, const ef::Vec3& force);
  void stopSquelch();
  ef::Routine failAfterHit();
  ef::Routine finishSequence(ef::Ref<ef::GameObject> trigger);

  ef::Ref<ef::CharacterHealth> health;
  bool once = false;
  bool onetime = false;
  bool isFinish = false;
  double drainedAt_ = -1;  // game time of the last drain step while the squelch plays; -1: none
};

// Hides the in-level interface (the canvas component of the gameplay controller's `canvas`).
void hideLevelInterface();
