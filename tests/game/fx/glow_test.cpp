// Glow pulses: on and off phases, frozen time, switching off and on, shared materials.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "game/fx/glow.hpp"
#include "tests/support/test_support.hpp"

namespace {

// Steps a simulated world frame by frame and checks when the pulses of GlowObject and EmissionM
// light a renderer's material and when they darken it. Objects from blinker start out on one
// shared material, and lit reads whatever material the renderer holds at that moment. A test sets
// t0 when a pulse begins and then calls until with rising times, so its samples are seconds into
// the pulse. Other tests count frames instead, at 60 to the second. Between them they cover phase
// lengths, frozen time, switching off and on, and material ownership.
class GlowTest : public testing_support::WorldTest {
 protected:
  std::shared_ptr<ef::Material> shared = ef::Material::create("Shared iron");
  double t0 = 0;

  void SetUp() override { world.makeCurrent(); }

  ef::GameObject* blinker(const char* name) {
    ef::GameObject* g = world.createObject(name);
    g->addComponent<ef::MeshRenderer>(ef::Primitive::Box, shared);
    return g;
  }
  static bool lit(const ef::GameObject* g) {
    // Once a pulse has given the renderer its own material, this call returns that one and not the
    // fixture's, so lit follows the object and not the shared asset.
    auto m = g->getComponent<ef::MeshRenderer>()->sharedMaterial();
    return m && m->emits();
  }
  // Runs until `at` seconds after the pulse began.
  void until(double at) {
    while (world.time().time() - t0 < at - 1e-6) world.frame(testing_support::kFrame);
  }
};

struct Phases {
  const char* name;
  float first, second;
  std::vector<std::pair<double, bool>> samples;  // seconds after the start, lit
};

class GlowPhases : public GlowTest, public ::testing::WithParamInterface<Phases> {};

TEST_P(GlowPhases, BothComponentsBlinkOnThenOffStartingOn) {
  const Phases& p = GetParam();
  for (int kind = 0; kind < 2; ++kind) {
    ef::GameObject* g = blinker(kind == 0 ? "Glow" : "Emission");
    if (kind == 0) {
      auto* c = g->addComponent<GlowObject>();
      c->firstDelay = p.first;
      c->secondDelay = p.second;
    } else {
      // EmissionM begins its pulse when it is switched on, so the object is off while the delays
      // are set. GlowObject above needs no such step, as it starts in the first frame.
      g->setActive(false);
      auto* c = g->addComponent<EmissionM>();
      c->firstDelay = p.first;
      c->secondDelay = p.second;
      g->setActive(true);
    }
    frames(1);  // the first frame starts the glow
    // Taken after the starting frame, so it can be about a frame off the true start. The samples
    // keep 0.05 s away from each switch, which is three frames of slack.
    t0 = world.time().time();
    for (auto [at, on] : p.samples) {
      until(at);
      EXPECT_EQ(lit(g), on) << (kind == 0 ? "GlowObject" : "EmissionM") << " at " << at << " s";
    }
    world.destroy(g);
    frames(1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Delays, GlowPhases,
    ::testing::Values(
        Phases{"Defaults", 1, 1, {{0.05, true}, {0.95, true}, {1.05, false}, {1.95, false}, {2.05, true}}},
        Phases{"HalfOnTwoOff",
               0.5f,
               2,
               {{0.05, true}, {0.45, true}, {0.55, false}, {2.45, false}, {2.55, true}, {3.05, false}}}),
    [](const ::testing::TestParamInfo<Phases>& p) { return std::string(p.param.name); });

TEST_F(GlowTest, AHalfAndTwoPulseIsOnForAFifthOfEachCycle) {
  ef::GameObject* g = blinker("Glow");
  auto* c = g->addComponent<GlowObject>();
  c->firstDelay = 0.5f;
  c->secondDelay = 2;
  frames(1);
  int on = 0, n = 0;
  for (int i = 0; i < 300; ++i) {  // two cycles of 2.5 s
    frames(1);
    on += lit(g) ? 1 : 0;
    ++n;
  }
  // The lit share is 0.5 / (0.5 + 2) = 0.2, or 60 of the 300 frames. The tolerance of 0.01 allows
  // three frames either way.
  EXPECT_NEAR(double(on) / n, 0.2, 0.01);
}

TEST_F(GlowTest, FrozenTimeHoldsThePhase) {
  ef::GameObject* g = blinker("Glow");
  g->addComponent<GlowObject>();
  frames(1);
  t0 = world.time().time();
  until(0.5);
  world.time().setTimeScale(0);
  frames(240);
  EXPECT_TRUE(lit(g)) << "still in its on phase after four frozen seconds";
  world.time().setTimeScale(1);
  // The phase had used 0.5 s before the freeze, so this brings it to 0.9 s, still on. The next 12
  // frames bring it to 1.1 s, past the switch.
  frames(24);  // 0.4 s of game time: on ends at 1 s
  EXPECT_TRUE(lit(g));
  frames(12);
  EXPECT_FALSE(lit(g));
}

TEST_F(GlowTest, EmissionStartsAfreshWhenSwitchedOnAgainGlowDoesNot) {
  ef::GameObject* e = blinker("Emission");
  e->addComponent<EmissionM>();
  ef::GameObject* g = blinker("Glow");
  g->addComponent<GlowObject>();
  frames(1);
  t0 = world.time().time();
  until(1.5);  // both in the off phase
  ASSERT_FALSE(lit(e));
  ASSERT_FALSE(lit(g));
  e->setActive(false);
  g->setActive(false);
  frames(30);
  e->setActive(true);
  g->setActive(true);
  frames(1);
  EXPECT_TRUE(lit(e)) << "a fresh pulse, on first";
  // With the frame above this makes 51 frames, or 0.85 s, just inside the 1 s on phase.
  frames(50);
  EXPECT_TRUE(lit(e)) << "for its whole on phase";
  bool glowChanged = false;
  // 240 frames are 4 s, two whole cycles at the default delays, so a pulse that was still running
  // would light up here.
  for (int i = 0; i < 240; ++i) {
    frames(1);
    glowChanged = glowChanged || lit(g);
  }
  EXPECT_FALSE(glowChanged) << "GlowObject stays as it was left";
}

TEST_F(GlowTest, SwitchingEmissionOffStopsItsPulseWhereItWas) {
  ef::GameObject* e = blinker("Emission");
  auto* c = e->addComponent<EmissionM>();
  frames(10);
  ASSERT_TRUE(c->lit());
  c->setEnabled(false);
  frames(150);
  EXPECT_TRUE(c->lit()) << "stopped in its on phase, it stays on";
  c->setEnabled(true);
  EXPECT_TRUE(c->lit());
  // 65 frames are 1.08 s, just past one full on phase counted from the moment of enabling.
  frames(65);
  EXPECT_FALSE(c->lit()) << "one pulse, not two: off after its 1 s";
}

TEST_F(GlowTest, OthersSharingTheMaterialDoNotBlink) {
  ef::GameObject* plain = blinker("Plain");
  ef::GameObject* e = blinker("Emission");
  e->addComponent<EmissionM>();
  ef::GameObject* g = blinker("Glow");
  g->addComponent<GlowObject>();
  frames(1);
  bool sharedEverLit = false;
  // 200 frames are 3.3 s, enough for both pulses to go through more than one on phase.
  for (int i = 0; i < 200; ++i) {
    frames(1);
    sharedEverLit = sharedEverLit || shared->emits();
  }
  EXPECT_FALSE(sharedEverLit);
  EXPECT_FALSE(lit(plain));
  EXPECT_EQ(plain->getComponent<ef::MeshRenderer>()->sharedMaterial(), shared);
  EXPECT_TRUE(e->getComponent<ef::MeshRenderer>()->ownsMaterial(0));
  EXPECT_TRUE(g->getComponent<ef::MeshRenderer>()->ownsMaterial(0));
}

}  // namespace
