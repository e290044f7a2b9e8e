#pragma once
// ParticleSystem: particles simulated on the CPU with game time (they stand still at time scale
// 0), drawn later as camera-facing quads. The render world advances every active system once a
// frame, after the late updates.
//
// Emission: `emitRate` particles per second plus `bursts` at fixed times of each cycle of
// `duration` seconds; a looping system starts a new cycle when one ends, a one-shot system stops
// emitting at the end of its cycle and stops playing once its last particle has died.
// New particles leave the shape along its +z axis (cone: spread by `shapeAngle`; sphere and
// hemisphere: outward; box: +z) at `startSpeed`, live `startLifetime` seconds, fall with
// `gravityScale` times 9.81 m/s², and fade their colour and size toward `colorAtEnd` and
// `sizeAtEnd` (multipliers) over their life.
//
//   ps->play()            start (from the cycle's beginning when stopped or finished; resumes
//                         when paused; nothing while already emitting)
//   ps->stop(clear)       stop emitting; live particles run out unless clear is true
//   ps->pause()           freeze everything until play()
//   ps->emit(n)           n particles at once, whatever the state
//   ps->clear()           remove every particle
//   ps->simulate(dt)      advance by dt seconds (the render world calls this each frame)
//   ps->isPlaying(), isEmitting(), isPaused(), isAlive() (playing or particles left)
//   ps->particleCount(), particles(), time() (seconds into the current cycle)
//   ps->worldPosition(p)  a particle's position in world space, whatever the simulation space
//   ps->sortingOrder, ps->material     how the drawing orders and draws it
//
// A system with `playWhenEnabled` plays whenever its object is switched on; switching it off stops
// it and clears its particles.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/random.hpp"
#include "engine/math/math.hpp"
#include "engine/render/color.hpp"
#include "engine/render/material.hpp"

namespace ef {

// A constant (min == max) or a value picked uniformly in [min, max] for each particle.
struct MinMax {
  float min = 0;
  float max = 0;
  constexpr MinMax(float v = 0) : min(v), max(v) {}
  constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
};

// A colour, or one picked between two (each particle its own blend).
struct MinMaxColor {
  Color min = kWhite;
  Color max = kWhite;
  constexpr MinMaxColor(Color c = kWhite) : min(c), max(c) {}
  constexpr MinMaxColor(Color a, Color b) : min(a), max(b) {}
};

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 10;
  int cycles = 1;         // how many times it fires per cycle
  float interval = 0.1f;  // seconds between its repeats
};

enum class ParticleShape { Cone, Sphere, Hemisphere, Box };
enum class SimulationSpace { Local, World };

struct Particle {
  Vec3 position{0};  // in the simulation space
  Vec3 velocity{0};
  Color startColor = kWhite;
  Color color = kWhite;  // current
  float startSize = 1;
  float size = 1;      // current, world units
  float rotation = 0;  // degrees, about the view axis
  float age = 0;
  float lifetime = 1;
  [[nodiscard]] float normalizedAge() const { return lifetime > 0 ? age / lifetime : 1.0f; }
};

class ParticleSystem : public Component {
 public:
  // Main.
  float duration = 5;
  bool looping = true;
  bool playWhenEnabled = true;
  MinMax startLifetime{5};
  MinMax startSpeed{5};
  MinMax startSize{1};
  MinMax startRotation{0};
  MinMaxColor startColor{kWhite};
  float gravityScale = 0;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;
  // Emission.
  float emitRate = 10;
  std::vector<ParticleBurst> bursts;
  // Shape (in the object's local frame).
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25;  // cone half-angle, degrees
  float shapeRadius = 1;
  Vec3 shapeBox{1, 1, 1};
  // Over the lifetime.
  Color colorAtEnd = kWhite;
  float sizeAtEnd = 1;
  // Drawing.
  int sortingOrder = 0;
  std::shared_ptr<Material> material;
  // 0: take a seed from the world's generator on first use.
  uint64_t randomSeed = 0;

  void play();
  void stop(bool clearParticles = false);
  void pause();
  void emit(int count);
  void clear() { particles_.clear(); }
  void simulate(float dt);

  [[nodiscard]] bool isPlaying() const { return playing_; }
  [[nodiscard]] bool isEmitting() const { return playing_ && !paused_ && !finished_; }
  [[nodiscard]] bool isPaused() const { return playing_ && paused_; }
  [[nodiscard]] bool isAlive() const { return playing_ || !particles_.empty(); }
  [[nodiscard]] size_t particleCount() const { return particles_.size(); }
  [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
  [[nodiscard]] float time() const { return time_; }
  [[nodiscard]] Vec3 worldPosition(const Particle& p) const;

  void wake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void spawn(int count);
  void emitWindow(float from, float to);
  Random& rng();

  std::vector<Particle> particles_;
  Random rng_;
  bool seeded_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool finished_ = false;  // a one-shot cycle has ended
  float time_ = 0;
  float rateCarry_ = 0;
};

}  // namespace ef
