#pragma once
// A fingerprint of a running world for determinism checks: every live object's name, active
// flag and world pose (position, rotation, scale), bit for bit, in creation order.
//
//   stateHash(world)   FNV-1a over that; equal worlds give equal hashes on any build

#include <cstdint>

namespace ef {
class World;
}

namespace app {
[[nodiscard]] uint64_t stateHash(const ef::World& world);
}  // namespace app
