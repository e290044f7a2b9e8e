/*
 * Produces a repeatable number sequence from a seed. Each draw goes through next(), which advances
 * the single 64-bit state, so an extra draw anywhere shifts all later results.
 */
#include "engine/core/random.hpp"

namespace ef {

void Random::reseed(uint64_t seed) {
  seed_ = seed;
  sideSeeds_ = 0;
  state_ = seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
  next();
}

uint32_t Random::next() {
  // PCG-style step: a 64-bit LCG with an xorshift-rotate output.
  uint64_t old = state_;
  state_ = old * 6364136223846793005ull + 1442695040888963407ull;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int n) {
  if (n <= 0) return 0;
  // Rejection keeps the draw unbiased.
  uint32_t bound = uint32_t(n);
  // This is 2^32 mod bound. For n = 3 it is 1, so only r = 0 is redrawn and the remaining
  // 4294967295 values split evenly.
  uint32_t threshold = (0u - bound) % bound;
  for (;;) {
    uint32_t r = next();
    if (r >= threshold) return int(r % bound);
  }
}

int Random::range(int lo, int hiExclusive) { return lo + range(hiExclusive - lo); }

// 24 bits fit a float exactly.
float Random::value() { return float(next() >> 8) / float((1u << 24) - 1); }

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    Vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace ef
