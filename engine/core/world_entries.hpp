#pragma once
// Inside the world (not for game code): the scheduler's entries, shared by the files that make
// up World (world.cpp, world_routines.cpp).

#include <functional>
#include <string>

#include "engine/core/world.hpp"

namespace ef {

// Waits compare clocks with a microsecond of slack, so that 240 frames of 1/60 s count as 4 s.
inline constexpr double kTimeEpsilon = 1e-6;

struct World::RoutineEntry {
  RoutineId id = 0;
  Ref<Component> owner;
  const Component* ownerKey = nullptr;
  const GameObject* ownerObject = nullptr;
  Routine::Handle handle;
  WaitRequest wait;
  double deadline = 0;
  uint64_t frame = 0;
  bool running = false;
  bool dead = false;
};

struct World::DelayedCall {
  Ref<Component> owner;
  const Component* ownerKey = nullptr;
  std::string name;
  double at = 0;
  float rate = 0;
  std::function<void()> fn;
  bool dead = false;
};

}  // namespace ef
