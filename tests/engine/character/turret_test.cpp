// Turrets (switched on and off, aiming, shots that hurt) and a frozen game.
#include "engine/core/game_object.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/engine/character/character_fixture.hpp"

using namespace character_test;

namespace {

class TurretTest : public CharacterTest {
 protected:
  GameObject* guy = nullptr;
  GameObject* base = nullptr;
  GameObject* head = nullptr;
  Turret* turret = nullptr;
  ParticleSystem* flash = nullptr;

  // A character at the origin and, 8 m ahead of it, a turret facing it: a solid base, a head,
  // a wake-up range trigger and a muzzle flash.
  void SetUp() override {
    floor();
    guy = character();
    base = world.createObject("Turret");
    base->transform().setPosition({0, 0.5f, 8});
    base->transform().setEulerAngles({0, 180, 0});
    base->addComponent<BoxCollider>();
    // The trigger's radius of 10 already takes in the character 8 m away, and shots start inside
    // it, so it must not stop them.
    base->addComponent<SphereCollider>(10.0f)->setTrigger(true);
    head = world.createObject("Head", &base->transform());
    head->transform().setLocalPosition({0, 0.6f, 0});
    GameObject* muzzle = world.createObject("Muzzle", &head->transform());
    // Ahead of the head along its own z axis, so the muzzle swings with the head as it aims.
    muzzle->transform().setLocalPosition({0, 0, 0.4f});
    flash = muzzle->addComponent<ParticleSystem>();
    // With no automatic start and no steady emission, any particle counted later comes from a
    // shot.
    flash->playWhenEnabled = false;
    flash->emitRate = 0;
    turret = base->addComponent<Turret>();
    turret->target = guy;
    turret->head = head;
    turret->muzzle = muzzle;
    turret->muzzleFlash = flash;
    // Switched off before the first frame, so no shot is fired until a test asks for one.
    turret->setEnabled(false);
    frames(1);
  }

  [[nodiscard]] CharacterHealth& health() const { return *guy->getComponent<CharacterHealth>(); }
  // Objects already marked for destruction are skipped, because they can still be in the world's
  // list until they are removed.
  [[nodiscard]] size_t shotsInFlight() const {
    size_t n = 0;
    for (GameObject* o : world.allObjects())
      if (o->getComponent<TurretProjectile>() && !o->destroying()) ++n;
    return n;
  }
};

}  // namespace

TEST_F(TurretTest, FiresOnlyWhileEnabledAndItsShotsHurtWhatTheyHit) {
  seconds(2);
  EXPECT_EQ(turret->shotsFired(), 0);
  EXPECT_EQ(health().health(), 100.0f);

  turret->setEnabled(true);
  // Shots leave at about 0, 1 and 2 s, which gives the last one time to cross the 8 m before
  // health is read.
  seconds(3);
  EXPECT_EQ(turret->shotsFired(), 3) << "at once, then one a second";
  EXPECT_EQ(health().health(), 100.0f - 3 * turret->damage) << "every shot landed";
  EXPECT_GT(flash->particleCount(), 0u);

  turret->setEnabled(false);
  Quat aim = head->transform().rotation();
  // Moves the target only after the pose is stored, so a turret that still tracked it would show a
  // changed rotation.
  guy->transform().setPosition({4, 0, 1});
  seconds(2);
  EXPECT_EQ(turret->shotsFired(), 3);
  EXPECT_TRUE(sameRotation(head->transform().rotation(), aim)) << "a switched-off turret keeps its pose";
  EXPECT_EQ(shotsInFlight(), 0u);

  turret->setEnabled(true);
  seconds(0.5);
  EXPECT_FALSE(sameRotation(head->transform().rotation(), aim)) << "on again, it turns to the target";
  EXPECT_TRUE(turret->aimed());
}

// Even rounds are on, so 13 of the 26 run the turret for 5 frames each. A wait that began afresh
// at each switch would fire 13 times; the two shots show that it carries over from one round to
// the next.
TEST_F(TurretTest, SwitchingOnAndOffNeverFiresFasterThanTheInterval) {
  for (int i = 0; i < 26; ++i) {
    turret->setEnabled(i % 2 == 0);
    frames(5);
  }
  EXPECT_EQ(turret->shotsFired(), 2) << "65 frames enabled in all: the first shot and one more";
}

TEST_F(TurretTest, AWallTakesTheShotAndTheShotGoes) {
  // Stands halfway, from z = 3.85 to 4.15, and reaches up to y = 2.5, well above the muzzle at
  // about 1.1, so the line of fire is blocked.
  wall("Cover", {0, 1, 4}, {3, 3, 0.3f});
  turret->setEnabled(true);
  seconds(1.5);
  EXPECT_EQ(turret->shotsFired(), 2);
  EXPECT_EQ(health().health(), 100.0f);
  turret->setEnabled(false);
  // The second shot left at about 1 s, so it has had more than a second to reach the wall and be
  // removed.
  seconds(0.6);
  EXPECT_EQ(shotsInFlight(), 0u);
}

TEST_F(TurretTest, EverythingStandsStillAtTimeScaleZero) {
  mobile = true;
  world.beginBuild();
  GameObject* cam = buildFollowCamera(world, guy);
  cam->getComponent<FollowCamera>()->mobileControls = [this] { return mobile; };
  world.endBuild();
  turret->setEnabled(true);
  hold(Key::W);
  // W and the look axis are both held, so the character and the camera each have a reason to move
  // when time is stopped.
  input().setVirtualAxis("Camera X", 1);
  // Stops between shots: two have been fired and the next is due at about 2 s.
  seconds(1.2);
  ASSERT_EQ(turret->shotsFired(), 2);

  world.time().setTimeScale(0);
  auto* anim = guy->getComponent<Animator>();
  const Vec3 at = guy->transform().position();
  const Vec3 camAt = cam->transform().position();
  const float animTime = anim->stateTime();
  const Quat legPose = anim->bone("LeftUpperLeg")->localRotation();
  const Quat aim = head->transform().rotation();
  const float hp = health().health();
  // Long enough for two more shots if the turret's wait did not follow the scaled time. Positions
  // and the animation time are compared exactly, so even a slight drift fails.
  seconds(2);
  EXPECT_EQ(guy->transform().position(), at);
  EXPECT_EQ(cam->transform().position(), camAt);
  EXPECT_EQ(anim->stateTime(), animTime);
  EXPECT_TRUE(sameRotation(anim->bone("LeftUpperLeg")->localRotation(), legPose));
  EXPECT_TRUE(sameRotation(head->transform().rotation(), aim));
  EXPECT_EQ(turret->shotsFired(), 2);
  EXPECT_EQ(health().health(), hp);

  world.time().setTimeScale(1);
  seconds(0.5);
  EXPECT_NE(guy->transform().position(), at) << "and everything goes on afterwards";
}

TEST_F(TurretTest, NeverAimsNorFiresAtADeadTarget) {
  turret->setEnabled(true);
  seconds(0.1);
  ASSERT_EQ(turret->shotsFired(), 1);
  // Far more than the full 100 health, so the target dies at once, whether or not the first shot
  // has landed.
  health().damage(1000, guy->transform().position(), Vec3(0));
  ASSERT_TRUE(health().isDead());
  Quat aim = head->transform().rotation();
  guy->transform().setPosition({3, 0, 2});  // a fallen body slides aside
  seconds(3);
  EXPECT_EQ(turret->shotsFired(), 1);
  EXPECT_FALSE(turret->aimed());
  EXPECT_TRUE(sameRotation(head->transform().rotation(), aim)) << "it holds its pose";
}
