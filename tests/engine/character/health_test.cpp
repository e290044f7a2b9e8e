// The character's health: damage, pushes, and death.
#include "engine/core/game_object.hpp"
#include "tests/engine/character/character_fixture.hpp"

using namespace character_test;

// One row: the hits are dealt in order to a character starting at maxHealth, and health and dead
// are what is left after the last one.
struct HitsCase {
  const char* name;
  float maxHealth;
  std::vector<float> hits;
  float health;
  bool dead;
};
void PrintTo(const HitsCase& c, std::ostream* os) { *os << c.name; }

class HitsTest : public CharacterTest, public ::testing::WithParamInterface<HitsCase> {};

TEST_P(HitsTest, DamageLowersHealthDownToZero) {
  const HitsCase& c = GetParam();
  GameObject* guy = character();
  auto* hp = guy->getComponent<CharacterHealth>();
  hp->maxHealth = c.maxHealth;  // set after the component was added, as a scene does
  // Read before the first hit: health must follow a maximum changed after the component was added,
  // not the value it had when added.
  EXPECT_EQ(hp->health(), c.maxHealth);
  for (float h : c.hits) hp->damage(h, Vec3(0), Vec3(0));
  EXPECT_EQ(hp->health(), c.health);
  EXPECT_EQ(hp->isDead(), c.dead);
}

// The edges of the subtraction: 100 - 120 stops at 0, 100 + 20 uses up 120 exactly and kills, 119
// of 120 leaves 1 and does not, and -50 after a hit of 10 leaves 90.
INSTANTIATE_TEST_SUITE_P(Hits, HitsTest,
                         ::testing::Values(HitsCase{"OneHit", 100, {30}, 70, false},
                                           HitsCase{"FatalHitStopsAtZero", 100, {120}, 0, true},
                                           HitsCase{"ExactlyEmpty", 120, {100, 20}, 0, true},
                                           HitsCase{"JustShort", 120, {119}, 1, false},
                                           HitsCase{"NegativeHealsNothing", 100, {10, -50}, 90, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CharacterTest, AFatalHitTakesTheInputPlaysDieAndThePushLandsOnce) {
  floor();
  GameObject* guy = character();
  auto* hp = guy->getComponent<CharacterHealth>();
  auto* motor = guy->getComponent<CharacterMotor>();
  auto* anim = guy->getComponent<Animator>();
  int deaths = 0;
  hp->onDeath = [&] { ++deaths; };
  seconds(0.5);
  // W stays down to the end of the test, so a body that still obeyed its input after death would
  // keep walking.
  hold(Key::W);
  frames(5);

  hp->damage(120, {0, 0, 1}, {0, 0, 500});
  EXPECT_TRUE(hp->isDead());
  EXPECT_FALSE(motor->inputEnabled);
  EXPECT_EQ(anim->currentState(), "Die");
  EXPECT_EQ(hp->lastHitForce(), Vec3(0, 0, 500));
  frames(2);
  // An impulse of 500 on 60 kg gives about 8.3 m/s; the bound of 4 leaves room for slowing during
  // the two frames.
  EXPECT_GT(motor->currentVelocity().z, 4.0f) << "500 N·s pushes the 60 kg body along +z";

  // A hit on the dead body: it must not report a second death or take health below 0.
  hp->damage(50, {0, 0, 0}, {0, 0, -5000});
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(hp->health(), 0.0f);
  seconds(2);
  EXPECT_EQ(anim->currentState(), "Die");
  EXPECT_LT(anim->bone("Hips")->position().y, 0.35f) << "lying on the floor";
  EXPECT_LT(glm::length(motor->currentVelocity()), 0.1f) << "and no longer moving, W still held";
  EXPECT_NEAR(guy->transform().position().y, kHumanoidGroundClearance, 0.02f);
}
