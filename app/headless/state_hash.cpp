/*
 * Boils a world down to one number: stateHash walks the objects in the order allObjects gives and
 * feeds name, active flag and pose into Fnv, whose running value makes that order count.
 */
#include "app/headless/state_hash.hpp"

#include <cstring>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"

namespace app {

namespace {
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Floats by their bits, with -0 and +0 alike (a sign of zero is not a difference of state).
  void number(float v) {
    // -0 compares equal to 0, so this assignment replaces it with +0 before the bits are copied.
    if (v == 0) v = 0;
    uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    bytes(&u, sizeof u);
  }
};
}  // namespace

uint64_t stateHash(const ef::World& world) {
  Fnv f;
  for (ef::GameObject* g : world.allObjects()) {
    // An object on its way out would make the hash depend on when it is removed.
    if (g->destroying()) continue;
    f.bytes(g->name().data(), g->name().size());
    unsigned char active = g->activeInScene() ? 1 : 0;
    f.bytes(&active, 1);
    const ef::Transform& t = g->transform();
    ef::Vec3 p = t.position();
    ef::Quat q = t.rotation();
    ef::Vec3 s = t.worldScale();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z}) f.number(v);
  }
  return f.h;
}

}  // namespace app
