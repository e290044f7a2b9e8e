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

#include <string>
#include <vector>

#include "engine/core/engine.hpp"

class StoneMaker : public ef::Component {
 public:
  static StoneMaker* Static;

  bool Enabled = true;
  std::vector<ef::Prefab> Objectman;             // the stone templates
  std::vector<ef::Ref<ef::GameObject>> positions;  // spawn points
  float timeSpawn = 3;
  int enemyCount = 10;
  std::string Tag = "Enemy";

  void start() override;
  void update() override;
  void onDestroy() override;

  int spawnedCount() const { return Count; }

 private:
  float timetemp = 0;
  int indexSpawn = 0;
  int indexPosition = 0;
  int Count = 0;
};
