#pragma once
// Seeded random numbers with our own distributions, so that a seed gives the same sequence on
// every standard library (native and web builds alike).
//
//   Random r(seed);  r.range(n) -> int in [0, n);  r.range(a, b) -> float in [a, b]
//   r.value() -> float in [0, 1];  r.insideUnitSphere();  r.onUnitCircle()
//   r.nextSideSeed(base) -> base + 1, base + 2 ... in turn: seeds for generators of their own
//                        (a particle effect's), which draw nothing from this sequence

#include <cstdint>

#include "engine/math/math.hpp"

namespace ef {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  uint32_t next();   // raw 32 bits
  int range(int n);  // uniform in [0, n); 0 when n <= 0
  int range(int lo, int hiExclusive);
  float range(float lo, float hi);  // uniform in [lo, hi], both ends included
  float value();                    // uniform in [0, 1]
  Vec3 insideUnitSphere();
  Vec2 insideUnitCircle();
  // Starts over when the generator is reseeded.
  uint64_t nextSideSeed(uint64_t base) { return base + ++sideSeeds_; }

 private:
  uint64_t seed_ = 1;
  uint64_t state_ = 0;
  uint64_t sideSeeds_ = 0;
};

}  // namespace ef
