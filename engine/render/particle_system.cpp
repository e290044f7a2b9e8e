/*
 * Drives particles through a small state machine of playing, paused and finished flags. simulate
 * first moves, fades and removes the living particles, then cuts the elapsed time into windows
 * that stop at cycle ends. emitWindow turns a window into a whole number of particles from the
 * rate and the bursts, and spawn places them in the shape. Enabling may start play; disabling
 * stops it and clears the list.
 */
#include "engine/render/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_world.hpp"

namespace ef {

namespace {
constexpr float kGravity = 9.81f;
// Guards the cycle arithmetic against a zero or negative duration set by a scene.
constexpr float kMinDuration = 1e-3f;
}  // namespace

void ParticleSystem::wake() { world().service<RenderWorld>().add(this); }

void ParticleSystem::onEnable() {
  if (playWhenEnabled) play();
}

void ParticleSystem::onDisable() { stop(true); }

Random& ParticleSystem::rng() {
  // Seeded once, at the first draw: a later change of randomSeed has no effect on this system.
  if (!seeded_) {
    // Particles draw from their own generator so effects never shift the game's random numbers.
    rng_.reseed(randomSeed ? randomSeed : world().random().next());
    seeded_ = true;
  }
  return rng_;
}

void ParticleSystem::play() {
  if (playing_ && paused_) {
    paused_ = false;
    return;
  }
  // A finished one-shot gets past this check while its last particles still fly, so it restarts
  // and they live on beside the new ones.
  if (playing_ && !finished_) return;
  playing_ = true;
  paused_ = false;
  finished_ = false;
  time_ = 0;
  rateCarry_ = 0;
}

void ParticleSystem::stop(bool clearParticles) {
  playing_ = false;
  paused_ = false;
  finished_ = false;
  if (clearParticles) particles_.clear();
}

void ParticleSystem::pause() {
  if (playing_) paused_ = true;
}

void ParticleSystem::emit(int count) { spawn(count); }

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::Local ? transform().transformPoint(p.position) : p.position;
}

void ParticleSystem::spawn(int count) {
  Random& r = rng();
  // A constant range draws nothing from the generator, so giving it a spread shifts the draws that
  // follow.
  auto pick = [&](const MinMax& m) { return m.min == m.max ? m.min : r.range(m.min, m.max); };
  // Particles beyond maxParticles are dropped, not kept for a later frame.
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    Vec3 pos(0), dir(kForward);
    switch (shape) {
      case ParticleShape::Cone: {
        Vec2 c = r.insideUnitCircle();
        // The clamp keeps the tangent finite. At 25 degrees it is about 0.47, so a rim particle
        // leaves 25 degrees off the axis and a central one goes straight.
        float tanA = std::tan(std::clamp(shapeAngle, 0.0f, 89.0f) * kDeg2Rad);
        pos = Vec3(c * shapeRadius, 0);
        dir = glm::normalize(Vec3(c * tanA, 1));
        break;
      }
      case ParticleShape::Sphere:
      case ParticleShape::Hemisphere: {
        Vec3 d = r.insideUnitSphere();
        if (shape == ParticleShape::Hemisphere) d.z = std::abs(d.z);
        float len = glm::length(d);
        dir = len > 1e-6f ? d / len : kForward;
        pos = d * shapeRadius;
        break;
      }
      case ParticleShape::Box:
        pos = Vec3((r.value() - 0.5f) * shapeBox.x, (r.value() - 0.5f) * shapeBox.y, (r.value() - 0.5f) * shapeBox.z);
        break;
    }
    if (simulationSpace == SimulationSpace::World) {
      // Converted once at birth, so moving the object later does not drag world-space particles
      // along.
      pos = transform().transformPoint(pos);
      dir = transform().transformDirection(dir);
    }
    Particle p;
    p.position = pos;
    p.velocity = dir * pick(startSpeed);
    p.lifetime = pick(startLifetime);
    p.startSize = p.size = pick(startSize);
    p.rotation = pick(startRotation);
    p.startColor = p.color =
        startColor.min == startColor.max ? startColor.min : lerp(startColor.min, startColor.max, r.value());
    particles_.push_back(p);
  }
}

void ParticleSystem::emitWindow(float from, float to) {
  // The fraction is carried over: at rate 10, a 0.25 s window gives 2.5, so 2 now and 0.5 kept,
  // and the next such window gives 3.
  rateCarry_ += std::max(0.0f, emitRate) * (to - from);
  int n = int(std::floor(rateCarry_));
  rateCarry_ -= float(n);
  for (const ParticleBurst& b : bursts)
    for (int c = 0; c < b.cycles; ++c) {
      float at = b.time + float(c) * b.interval;
      // The window is half-open, so a burst on the border of two windows fires once.
      if (at >= from && at < to) n += b.count;
    }
  spawn(n);
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0 || paused_) return;

  Vec3 gravity(0, -kGravity * gravityScale, 0);
  if (simulationSpace == SimulationSpace::Local) gravity = transform().inverseTransformDirection(gravity);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    // Particles past their lifetime are still in the list here, hence the cap at 1.
    float t = std::min(p.normalizedAge(), 1.0f);
    p.color = p.startColor * lerp(kWhite, colorAtEnd, t);
    p.size = p.startSize * (1 + (sizeAtEnd - 1) * t);
  }
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
      particles_.end());

  if (isEmitting()) {
    float cycle = std::max(duration, kMinDuration);
    // The duration may have been shortened since the last call, leaving time_ beyond the cycle.
    float t = std::min(time_, cycle);
    float remaining = dt;
    // A long frame can span several short cycles; each gets its own bursts.
    for (int guard = 0; remaining > 0 && guard < 1000; ++guard) {
      // With a cycle of 2 s, time 1.5 and dt 1, the windows are 1.5 to 2 and 0 to 0.5.
      float end = std::min(t + remaining, cycle);
      emitWindow(t, end);
      remaining -= end - t;
      if (end < cycle) {
        t = end;
        break;
      }
      if (!looping) {
        finished_ = true;
        t = cycle;
        break;
      }
      t = 0;
    }
    time_ = t;
  }
  if (playing_ && finished_ && particles_.empty()) playing_ = false;
}

}  // namespace ef
