#pragma once
// Turrets and the turret levels' finish line.
//
// CheckDistance (on a turret's base, with an Animator that has the bool "Shoot"): wakes and
//   sleeps the Turret component of `turret`, whose sphere collider's radius is the range. At
//   start it tags every active "Untagged" object of its own hierarchy "Enemy". Every 5th frame
//   (5, 10, 15, ...) it measures the runner (Game_Controller's player) from its own position:
//   within the range (the radius itself included) "Shoot" goes on and EnableTurret is called
//   1 s later; beyond it the turret goes off at once and IdleState ("Shoot" off) follows 1 s
//   later. Every check schedules a call; none is ever cancelled.
//     cd->IdleState(), cd->EnableTurret()
//     fields for scripts: turret, anim (as their objects), colRadius, dist, count
//
// WinCollider (a trigger): the first time a collider whose root is tagged "Player" enters while
//   the level is not over, it plays its own sound and switches off every object of `turrets`
//   (StopTurrets), switches off its first child, marks the level won (GameManager.win), shows
//   the transparent cover and hides the interface; 3 s later the interface returns and the win
//   is reported.
//     fields for scripts: once; operation StopTurrets
//
// ChildExlosion: each time it is enabled (its object switched on included), every direct child's
//   rigid body gets gravity and an explosion force of explosionPower around the child's position
//   plus a random point within explosionRadius, upward modifier 3.
//
// CollisionScript: does nothing.

#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/component.hpp"

class CheckDistance : public ef::Component {
 public:
  static constexpr int kCheckEvery = 5;  // frames
  static constexpr float kDelay = 1;     // seconds before IdleState / EnableTurret

  ef::Ref<ef::GameObject> turret;

  void start() override;
  void update() override;

  void IdleState();
  void EnableTurret();

  [[nodiscard]] float range() const { return colRadius; }
  const ef::FieldTable* fields() const override;
  const ef::OperationTable* operations() const override;

 private:
  void setTurretEnabled(bool on);

  ef::Ref<ef::Animator> anim;
  float colRadius = 0;
  float dist = 0;
  int32_t count = 0;
};

class WinCollider : public ef::Component {
 public:
  static constexpr float kWinDelay = 3;  // seconds

  std::vector<ef::Ref<ef::GameObject>> turrets;

  void start() override { once = false; }
  void onTriggerBegin(ef::Collider& other) override;
  void StopTurrets();

  [[nodiscard]] bool handled() const { return once; }
  const ef::FieldTable* fields() const override;
  const ef::OperationTable* operations() const override;

 private:
  ef::Routine reportWin();

  bool once = false;
};

class ChildExlosion : public ef::Component {
 public:
  static constexpr float kUpwardsModifier = 3;

  float explosionRadius = 8;
  float explosionPower = 100;

  void onEnable() override;
  const ef::FieldTable* fields() const override;
};

class CollisionScript : public ef::Component {
 public:
  void start() override {}
  void onContactEnter(const ef::Contact& /*c*/) override {}
};
