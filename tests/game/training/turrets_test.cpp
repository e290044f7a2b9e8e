// Turrets waking near the runner, the win line that silences them, and the confetti.
#include "game/training/turrets.hpp"
#include "engine/anim/animator.hpp"
#include "engine/character/turret.hpp"
#include "engine/core/fields.hpp"
#include "tests/game/training/training_fixture.hpp"

using namespace training_test;

namespace {

// Checks the turrets, the win line and the confetti on the small course of TrainingTest. build()
// makes a turret from a base with CheckDistance and a gun below it, and placeRunner() sets how far
// away the runner stands. The turret tests then count frames of 1/60 s, because the check goes by
// frames, while the win line and confetti tests use the fixture's steps of 0.02 s. The runner must
// be pinned with placeRunner() wherever an exact distance matters.
class TurretTest : public TrainingTest {
 protected:
  GameObject* base = nullptr;  // carries CheckDistance and the animator
  GameObject* gun = nullptr;   // carries the turret and its range
  CheckDistance* check = nullptr;
  Turret* turret = nullptr;
  Animator* anim = nullptr;

  // A turret whose base stands at `at` and whose gun (with a range of 6) stands at `gunAt`.
  void build(Vec3 at, Vec3 gunAt) {
    // The objects are put together between beginBuild() and endBuild(), so `check->turret` and the
    // children are in place before the first frame runs.
    world.beginBuild();
    base = world.createObject("Turret1");
    base->transform().setPosition(at);
    anim = base->addComponent<Animator>();
    AnimState idle;
    idle.name = "Idle";
    anim->addState(idle);
    gun = world.createObject("Power", &base->transform());
    gun->transform().setPosition(gunAt);
    gun->addComponent<SphereCollider>(6.0f)->setTrigger(true);
    turret = gun->addComponent<Turret>();
    turret->target = runner;
    // Starts switched off, so that a turret found enabled later was woken by CheckDistance.
    turret->setEnabled(false);
    // Two children for the tagging test: one that already has a tag and one that is inactive. Both
    // must keep what they have.
    GameObject* marked = world.createObject("Marked", &base->transform());
    marked->setTag("Respawn");
    GameObject* off = world.createObject("Off", &base->transform());
    off->setActive(false);
    check = base->addComponent<CheckDistance>();
    check->turret = gun;
    world.endBuild();
  }
  // Read through the field table by name, where numbers come as double. Renaming the field breaks
  // this at run time, not at compile time.
  float dist() const { return float(std::get<double>(*readField(*check, "dist"))); }
  int count() const { return int(std::get<double>(*readField(*check, "count"))); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(1.0f / 60);
  }
  void placeRunner(float z) {
    runner->getComponent<Rigidbody>()->setKinematic(true);  // stays where it is put
    runner->transform().setPosition({0, 0, z});
  }
};

}  // namespace

TEST_F(TurretTest, ItTagsItsOwnUntaggedObjectsAsEnemiesAndReadsItsRangeFromTheGun) {
  // Base and gun stand ten apart, so the range of 6 can come from the gun's sphere but not from a
  // distance.
  build({0, 0, 20}, {0, 0, 30});
  frames(1);
  EXPECT_EQ(base->tag(), "Enemy");
  EXPECT_EQ(gun->tag(), "Enemy");
  EXPECT_EQ(base->transform().find("Marked")->gameObject().tag(), "Respawn") << "other tags stay";
  EXPECT_EQ(base->transform().find("Off")->gameObject().tag(), "Untagged") << "inactive objects are skipped";
  EXPECT_FLOAT_EQ(check->range(), 6);
}

TEST_F(TurretTest, ChecksEveryFifthFrameFromItsOwnPositionAndTheRangeItselfCounts) {
  // The base stands exactly the range away from the runner; the gun (whose radius is the range)
  // stands far off: the distance is measured from the base.
  placeRunner(0);
  // Measured from the gun the distance would be 40 and the turret would stay asleep.
  build({0, 0, 6}, {0, 0, 40});
  for (int f = 1; f <= 15; ++f) {
    frames(1);
    EXPECT_EQ(count(), f);
    if (f < 5) {
      EXPECT_FLOAT_EQ(dist(), 0) << "no check before frame 5";
    } else if (f % 5 == 0) {
      EXPECT_NEAR(dist(), 6, 1e-4f) << "frame " << f;
    }
  }
  EXPECT_TRUE(anim->getBool("Shoot")) << "exactly at the range is in range";
  EXPECT_FALSE(turret->enabled()) << "firing starts a second after the first check in range";
  // The loop above ended at frame 15, and 15 + 50 = 65. The first check in range was at frame 5,
  // so its wake-up a second later is due by now.
  frames(50);  // frame 65: 60 frames after the first check
  EXPECT_TRUE(turret->enabled());
}

TEST_F(TurretTest, OutOfRangeItGoesOffAtTheNextCheckYetLateWakeUpCallsRunForASecond) {
  placeRunner(-20);
  build({0, 0, 3}, {0, 0, 3});
  frames(2);
  // Called by hand at frame 2, before any check. Three more frames reach frame 5, whose check
  // finds the runner 23 away and switches the turret off.
  check->EnableTurret();
  EXPECT_TRUE(turret->enabled());
  frames(3);
  EXPECT_FALSE(turret->enabled()) << "off at the check of frame 5";

  placeRunner(0);
  // Two seconds: at most five frames until a check sees the runner, then a second until firing
  // starts.
  frames(120);
  ASSERT_TRUE(turret->enabled());
  placeRunner(-20);
  // Every check in range scheduled a wake-up a second ahead; those still come and switch it on
  // again, each until the check after it. After that second it stays off.
  int onInTheLateSecond = 0, onAfterwards = 0;
  for (int f = 0; f < 150; ++f) {
    frames(1);
    // Frames 60 to 69 belong to neither count, since the last late wake-up and the check that ends
    // it fall around there.
    if (f < 60) onInTheLateSecond += turret->enabled();
    if (f >= 70) onAfterwards += turret->enabled();
  }
  EXPECT_GT(onInTheLateSecond, 0) << "late EnableTurret calls";
  EXPECT_EQ(onAfterwards, 0);
  EXPECT_FALSE(anim->getBool("Shoot")) << "IdleState came a second after the first check out of range";
}

TEST_F(TurretTest, TheWinLineSilencesTheTurretsOnceAndWinsThreeSecondsLater) {
  build({3, 0, 10}, {3, 0, 10});
  // The box surrounds the origin, where the runner stands, so the contact comes within the first
  // steps without any running.
  GameObject* line = block("WinLine", "", {0, 1, 0}, {4, 2, 1}, true);
  line->addComponent<AudioSource>();
  // Made the line's first child, which is the one the win switches off.
  GameObject* tape = world.createObject("Tape", &line->transform());
  auto* win = line->addComponent<WinCollider>();
  win->turrets.emplace_back(gun);
  GameManager::Instance().Mode = 2;
  steps(2);
  ASSERT_TRUE(win->handled());
  EXPECT_FALSE(gun->switchedOn()) << "its turrets are switched off";
  EXPECT_FALSE(tape->switchedOn()) << "and its first child";
  EXPECT_TRUE(GameManager::Instance().win) << "the win is marked at once";
  EXPECT_FALSE(canvas->enabled());
  EXPECT_TRUE(controller->ZeroAlphaImage->switchedOn());
  // 2.9 s is 145 steps and, with the two above, still short of three seconds. The next 0.15 s
  // rounds to 8 steps and goes past it.
  seconds(2.9);
  EXPECT_FALSE(canvas->enabled());
  seconds(0.15);
  EXPECT_TRUE(canvas->enabled()) << "the interface returns with the report";
  EXPECT_TRUE(controller->popups[2]->switchedOn()) << "the win panel";
}

TEST_F(TurretTest, TheWinLineIgnoresAnythingButThePlayerAndARunnerWhoseLevelIsOver) {
  GameObject* crate = block("Crate", "", {10, 0.5f, 0}, {1, 1, 1});
  auto* rb = crate->addComponent<Rigidbody>();
  // Keeps the crate where it is, inside the line's box, while its body still gives the trigger
  // something to touch.
  rb->setUseGravity(false);
  GameObject* line = block("WinLine", "", {10, 1, 0}, {4, 2, 4}, true);
  auto* win = line->addComponent<WinCollider>();
  steps(3);
  EXPECT_FALSE(win->handled()) << "a crate is not the player";
  // Set before the line moves onto the runner, so the very first contact already finds the level
  // over.
  GameManager::Instance().gameover = true;
  line->transform().setPosition({0, 1, 0});
  steps(3);
  EXPECT_FALSE(win->handled()) << "even the first contact after the level is over";
  EXPECT_FALSE(GameManager::Instance().win);
}

TEST_F(TurretTest, ConfettiIsThrownEveryTimeItIsSwitchedOn) {
  GameObject* confetti = world.createObject("Confetti");
  confetti->transform().setPosition({0, 5, 20});
  std::vector<Rigidbody*> pieces;
  for (int i = 0; i < 4; ++i) {
    GameObject* piece = world.createObject("Piece", &confetti->transform());
    piece->transform().setLocalPosition({float(i) - 1.5f, 0, 0});
    piece->addComponent<BoxCollider>(Vec3(0.1f));
    auto* body = piece->addComponent<Rigidbody>();
    body->setMass(0.1f);
    body->setUseGravity(false);
    pieces.push_back(body);
  }
  // Switched off before ChildExlosion is added, so the throw that is checked comes from switching
  // the object on in the loop.
  confetti->setActive(false);
  confetti->addComponent<ChildExlosion>();
  steps(1);
  for (int round = 0; round < 2; ++round) {
    for (Rigidbody* b : pieces) {
      // Stops the pieces and takes their gravity away, so that what the first round left cannot
      // make the second one pass.
      b->setVelocity(Vec3(0));
      b->setUseGravity(false);
    }
    confetti->setActive(true);
    steps(2);
    for (Rigidbody* b : pieces) {
      EXPECT_TRUE(b->useGravity()) << "round " << round;
      EXPECT_GT(glm::length(b->velocity()), 0.1f) << "round " << round;
    }
    confetti->setActive(false);
    steps(1);
  }
}
