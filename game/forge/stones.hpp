#pragma once
// Falling stones and their crushing.
//
// StoneMaker spawns a stone from a random template at a random spawn point, at most one every
// `timeSpawn` seconds of game time, while fewer than `enemyCount` active objects carry `Tag`.
// StoneTrigger (on each stone's root) fixes the stone where it meets a "Plane" and removes the
// stone once it has no children. StoneCrusher (on the stone hammer's striking volume) breaks
// shells while the hammer is held and knocks minerals loose. RayCast (on each mineral) releases
// its mineral when its downward probe finds a "Plane". UpdateRotation keeps a mineral upright in
// its stone.
//
//   StoneMaker::Static->Enabled = false;     stop the stones (the tally does this)
//   StoneMaker::spawnedCount()               stones spawned so far
//   StoneCrusher::ReleaseMineral(obj)        body on, into "MineralsBowl", probe and hold off
//   UpdateRotation::stepCount()              physics steps seen since it started

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/singleton.hpp"

namespace ef {
class Collider;
}

class StoneMaker : public ef::Singleton<StoneMaker> {
 public:
  bool Enabled = true;
  std::vector<ef::Prefab> Objectman;               // the stone templates
  std::vector<ef::Ref<ef::GameObject>> positions;  // spawn points
  float timeSpawn = 3;
  int enemyCount = 10;
  std::string Tag = "Enemy";

  void start() override;
  void update() override;

  int spawnedCount() const { return Count; }
  const ef::FieldTable* fields() const override;

 private:
  void drawNext();

  float timetemp = 0;
  int indexSpawn = 0;
  int indexPosition = 0;
  int Count = 0;
};

// On the root of every stone: lands once on a "Plane", then waits to be emptied.
class StoneTrigger : public ef::Component {
 public:
  void onTriggerBegin(ef::Collider& other) override;
  void update() override;

  [[nodiscard]] bool landed() const { return once; }
  const ef::FieldTable* fields() const override;

 private:
  bool once = false;
};

// On the stone hammer, next to its striking volume (a trigger).
class StoneCrusher : public ef::Component {
 public:
  ef::Prefab stoneParticles;  // burst cloned where a shell breaks

  void onTriggerBegin(ef::Collider& other) override;

  // Frees a mineral from its stone: it falls under physics into the mineral bowl and stops
  // probing and being held upright.
  static void ReleaseMineral(ef::GameObject& mineral);
};

// On every mineral: a downward probe that lets the mineral go once it finds a "Plane".
class RayCast : public ef::Component {
 public:
  float Range = 2;

  void update() override;
  const ef::FieldTable* fields() const override;

 private:
  bool once = false;
};

// On every mineral: snaps its local rotation back to zero every fifth physics step.
class UpdateRotation : public ef::Component {
 public:
  void start() override;
  void fixedStep() override;

  [[nodiscard]] int32_t stepCount() const { return count; }
  const ef::FieldTable* fields() const override;

 private:
  int32_t count = 0;
};
