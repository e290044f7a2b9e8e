// Particle systems: emission, bursts, lifetimes and the play / stop states.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::WorldTest;

namespace {

// Steps a particle system through the world's frame loop and checks its particle count and state
// after a known time. SetUp turns off steady emission and start speed and fixes the seed, so each
// test adds back just what it is about. Frames last 1/60 s here, and stepping them moves both the
// emission cycle and the particles' ages, while emit, clear and stop(true) change the count at
// once. Without a stop, a one-shot system goes on playing after its cycle until its last particle
// has died.
class ParticleTest : public WorldTest {
 protected:
  // Declared before ps because members are initialised in declaration order and ps is added to
  // this object.
  GameObject* obj = world.createObject("Sparks");
  ParticleSystem* ps = obj->addComponent<ParticleSystem>();

  void SetUp() override {
    ps->emitRate = 0;
    ps->startSpeed = 0;
    ps->randomSeed = 7;
  }
};

}  // namespace

TEST_F(ParticleTest, BurstLivesItsLifetimeAndAOneShotSystemThenStops) {
  ps->bursts = {{0, 30}};
  ps->startLifetime = 1;
  ps->looping = false;
  // Shorter than the 1 s lifetime, which leaves a stretch from 0.5 s to 1 s where nothing is
  // emitted but the particles still live.
  ps->duration = 0.5f;
  frames(1);
  EXPECT_EQ(ps->particleCount(), 30u);
  frames(54);  // 0.9 s old
  EXPECT_EQ(ps->particleCount(), 30u);
  EXPECT_TRUE(ps->isPlaying()) << "still playing while its particles live";
  EXPECT_FALSE(ps->isEmitting()) << "its only cycle is over";
  frames(12);  // 1.1 s old
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isAlive());
}

TEST_F(ParticleTest, BurstsFireOncePerCycleOfALoopingSystem) {
  struct Case {
    std::vector<ParticleBurst> bursts;
    double seconds;
    size_t count;
  };
  // Nothing dies within the 100 s lifetime, so each count is the sum of the bursts fired: 3 x 5 =
  // 15, 3 x 4 = 12, and 2 + 3 + 2 = 7.
  const Case cases[] = {
      {{{0.5f, 5}}, 2.6, 15},         // at 0.5, 1.5 and 2.5 s
      {{{0, 4, 3, 0.1f}}, 0.35, 12},  // three repeats 0.1 s apart
      {{{0, 2}, {0.9f, 3}}, 1.5, 7},  // 0 and 0.9 s, then 0 s of the second cycle
  };
  for (const Case& c : cases) {
    // Also removes the previous case's particles, which would otherwise add to the count, and lets
    // play() begin a cycle at 0 s.
    ps->stop(true);
    ps->bursts = c.bursts;
    ps->duration = 1;
    ps->looping = true;
    ps->startLifetime = 100;
    ps->play();
    seconds(c.seconds);
    EXPECT_EQ(ps->particleCount(), c.count) << "after " << c.seconds << " s";
  }
}

TEST_F(ParticleTest, RateOverTimeCarriesFractionsAcrossFrames) {
  ps->emitRate = 10;
  ps->startLifetime = 100;
  seconds(2);
  // At 10 per second a frame is due only 1/6 of a particle; if that fraction were dropped each
  // frame, none would ever appear.
  EXPECT_NEAR(double(ps->particleCount()), 20.0, 1.0);
  // Two more seconds would bring the total to about 40, so the cap is what holds it at 25.
  ps->maxParticles = 25;
  seconds(2);
  EXPECT_EQ(ps->particleCount(), 25u);
}

TEST_F(ParticleTest, StopLetsParticlesRunOutAndPlayStartsANewCycleOnlyWhenNeeded) {
  ps->bursts = {{0, 10}};
  ps->looping = false;
  ps->duration = 1;
  ps->startLifetime = 5;
  frames(1);
  ps->play();
  frames(1);
  EXPECT_EQ(ps->particleCount(), 10u) << "play while emitting restarts nothing";
  // Passes the end of the 1 s cycle but not the 5 s lifetime, so the first ten are still there
  // when play() adds ten more.
  seconds(1.2);
  ps->play();
  frames(1);
  EXPECT_EQ(ps->particleCount(), 20u) << "a finished one-shot plays again";

  ps->stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isAlive());
  ps->emit(3);
  EXPECT_EQ(ps->particleCount(), 23u) << "emit works whatever the state";
  // Particles go on ageing after stop(), and 5.1 s outlasts even the three just emitted.
  seconds(5.1);
  EXPECT_EQ(ps->particleCount(), 0u);
  ps->emit(3);
  ps->stop(true);
  EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(ParticleTest, FrozenTimeAndPauseHoldEveryParticle) {
  ps->startLifetime = 2;
  ps->startSpeed = 1;
  ps->emit(5);
  frames(10);
  // A copy, since the system's own list goes on changing.
  const std::vector<Particle> before = ps->particles();
  world.time().setTimeScale(0);
  frames(30);
  world.time().setTimeScale(1);
  // The clock runs at normal speed again, so in these 30 frames pause() alone has to hold the
  // particles.
  ps->pause();
  frames(30);
  EXPECT_TRUE(ps->isPaused());
  ASSERT_EQ(ps->particleCount(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(ps->particles()[i].age, before[i].age);
    EXPECT_EQ(ps->particles()[i].position, before[i].position);
  }
  ps->play();
  frames(1);
  EXPECT_GT(ps->particles()[0].age, before[0].age);
}

TEST_F(ParticleTest, SwitchingOffClearsAndSwitchingOnPlaysAgain) {
  ps->bursts = {{0, 6}};
  ps->startLifetime = 10;
  frames(1);
  EXPECT_EQ(ps->particleCount(), 6u);
  obj->setActive(false);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isPlaying());
  obj->setActive(true);
  frames(1);
  EXPECT_EQ(ps->particleCount(), 6u);

  ps->playWhenEnabled = false;
  obj->setActive(false);
  obj->setActive(true);
  frames(1);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, ShapeGravityAndSimulationSpace) {
  ps->startLifetime = 10;
  ps->startSpeed = 2;
  ps->shapeAngle = 0;
  ps->shapeRadius = 0;
  ps->simulationSpace = SimulationSpace::World;
  // Positive x tilts forward down, so -90 points the emitter up.
  obj->transform().setEulerAngles({-90, 0, 0});
  // With no cone angle and no radius the particle leaves straight along the emitter's forward
  // axis, so a speed of 2 becomes (0, 2, 0).
  ps->emit(1);
  EXPECT_TRUE(nearlyEqual(ps->particles()[0].velocity, {0, 2, 0}));

  ps->clear();
  ps->startSpeed = 0;
  ps->gravityScale = 1;
  ps->emit(1);
  frames(60);
  EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f, 1e-3f);

  // World-space particles stay behind when the system moves; local ones go with it.
  ps->clear();
  ps->gravityScale = 0;
  ps->emit(1);
  ParticleSystem* local = world.createObject("Local")->addComponent<ParticleSystem>();
  local->emitRate = 0;
  local->startSpeed = 0;
  local->shapeRadius = 0;
  local->emit(1);
  // Both particles were emitted at the origin, before this move.
  obj->transform().setPosition({5, 0, 0});
  local->transform().setPosition({5, 0, 0});
  EXPECT_TRUE(nearlyEqual(ps->worldPosition(ps->particles()[0]), {0, 0, 0}));
  EXPECT_TRUE(nearlyEqual(local->worldPosition(local->particles()[0]), {5, 0, 0}));
}

TEST_F(ParticleTest, ColourAndSizeFadeOverTheLifetime) {
  ps->startLifetime = 1;
  ps->startSize = 2;
  ps->startColor = Color(1, 0.5f, 0, 1);
  ps->colorAtEnd = Color(1, 1, 1, 0);
  ps->sizeAtEnd = 0;
  ps->emit(1);
  frames(30);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.normalizedAge(), 0.5f, 1e-3f);
  EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
  // The end colour multiplies the start colour: green stays 0.5 x 1 = 0.5, where a blend from 0.5
  // towards 1 would give 0.75 at half-life.
  EXPECT_NEAR(p.color.g, 0.5f, 1e-3f);
  EXPECT_NEAR(p.size, 1.0f, 1e-3f);
}
