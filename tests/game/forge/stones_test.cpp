// Falling stones: the spawner's cadence and cap, landing, crushing shells and releasing minerals,
// and the upright hold of minerals in their stone.
#include <gtest/gtest.h>

#include "game/forge/stones.hpp"
#include "tests/game/forge/forge_fixture.hpp"

using namespace forge_test;
using testing_support::kFrame;

namespace {

// A stone root with one child, so that it stays until emptied.
ef::Prefab plainStone() {
  return {"Rock", [](ef::World& w) {
            GameObject* root = w.createObject("Rock");
            root->addComponent<StoneTrigger>();
            w.createObject("Shell", &root->transform())->setTag("Stone");
            return root;
          }};
}

// The rack stands off the origin and the spawn points hang under it, so their world and local
// positions differ. Stones are compared with the recorded world positions and would miss both
// spots if the spawner copied local ones.
class StoneMakerTest : public ForgeTest {
 protected:
  StoneMaker* maker = nullptr;
  std::vector<Vec3> spots;

  void SetUp() override {
    ForgeTest::SetUp();
    GameObject* rack = make("SpawnRack", {4, 3, 0});
    GameObject* a = make("SpawnA", {4.5f, 3, 1}, rack);
    GameObject* b = make("SpawnB", {3.5f, 3, -1}, rack);
    spots = {a->transform().position(), b->transform().position()};
    maker = make("Spawner")->addComponent<StoneMaker>();
    maker->Objectman = {plainStone()};
    maker->positions = {a, b};
    // The prefab root carries no tag of its own, so live() depends on the spawner giving this one
    // to each stone it makes.
    maker->Tag = "StoneParent";
  }

  int live() { return int(world.findAllWithTag("StoneParent").size()); }
};

TEST_F(StoneMakerTest, FirstStoneRightAfterSwitchOnThenNoSoonerThanThreeSecondsAndNoneWhileFrozen) {
  maker->Enabled = false;
  // Four seconds is longer than the 3 s gap, so the wait is already over when the spawner is
  // switched on and the first stone can come in the very next frame.
  seconds(4);
  ASSERT_EQ(StoneMaker::Static, maker);
  EXPECT_EQ(maker->spawnedCount(), 0);

  maker->Enabled = true;
  frames(1);
  ASSERT_EQ(maker->spawnedCount(), 1);
  GameObject* stone = world.findWithTag("StoneParent");
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->transform().parent(), nullptr);
  EXPECT_TRUE(near(stone->transform().position(), spots[0]) || near(stone->transform().position(), spots[1]));
  EXPECT_TRUE(ef::sameRotation(stone->transform().rotation(), ef::identityQuat()));

  double first = world.time().time();
  for (int i = 0; i < 400 && maker->spawnedCount() == 1; ++i) frames(1);
  double gap = world.time().time() - first;
  EXPECT_EQ(maker->spawnedCount(), 2);
  EXPECT_GE(gap, 3.0);
  // The clock moves in whole frames, so a spawn due at 3 s can be seen up to a frame late; the
  // second frame is slack.
  EXPECT_LT(gap, 3.0 + 2 * kFrame);

  world.time().setTimeScale(0);
  // Frames still run at time scale 0. The loop above needed at most 400 of them for a full gap, so
  // a spawner that counted frames would add a stone here.
  frames(400);
  EXPECT_EQ(maker->spawnedCount(), 2) << "game time stands still, so does the spawner";
}

TEST_F(StoneMakerTest, TenLiveStonesHoldItUntilOneHasGoneThenTheNextComesAtOnce) {
  // Ten stones take nine gaps of just over 3 s, about 27 s in all. The remaining 13 s have room
  // for about four more, which the cap of ten must hold back.
  seconds(40);
  ASSERT_EQ(maker->spawnedCount(), 10);
  EXPECT_EQ(live(), 10);

  // Empty one stone: it removes itself, and the spawner, long past its 3 s, fills the gap on
  // the first frame it counts nine.
  ef::Ref<GameObject> victim = world.findWithTag("StoneParent");
  world.destroy(&victim->transform().child(0)->gameObject());
  // The stone is allowed a few frames to notice that it is empty. While the reference still holds,
  // it counts as live, so the total must stay at 10.
  for (int i = 0; i < 5 && victim; ++i) {
    frames(1);
    EXPECT_EQ(maker->spawnedCount(), 10);
  }
  ASSERT_FALSE(victim) << "a stone without children destroys itself";
  frames(1);
  EXPECT_EQ(maker->spawnedCount(), 11);
  EXPECT_EQ(live(), 10);
}

TEST_F(StoneMakerTest, MissingTemplatesAreLoggedNotFatal) {
  maker->Objectman.clear();
  ef::LogCapture log;
  seconds(4);
  EXPECT_EQ(maker->spawnedCount(), 0);
  EXPECT_TRUE(log.contains("no stone template"));
}

class CrushTest : public ForgeTest {
 protected:
  GameObject* bowl = nullptr;
  GameObject* hammer = nullptr;
  GameObject* stone = nullptr;
  GameObject* shell = nullptr;
  GameObject* mineral = nullptr;

  void SetUp() override {
    ForgeTest::SetUp();
    sound("StoneBreaker");
    bowl = make("MineralsBowl", {3, -2, 0});
    hammer = box("Hammer", {0, 5, 0}, Vec3(0.4f), "Untagged", true);
    hammer->addComponent<StoneCrusher>()->stoneParticles = {"Burst",
                                                            [](ef::World& w) { return w.createObject("Burst"); }};
    stone = make("Rock", {1, 0, 0});
    stone->addComponent<StoneTrigger>();
    shell = box("Shell", {1, 0, 0}, Vec3(0.5f), "Stone", false, stone);
    // The turn of 45 degrees makes the shell's rotation differ from the identity, so a burst that
    // ignored it would fail the rotation check.
    shell->transform().setLocalEulerAngles({0, 45, 0});
    mineral = makeMineral("Gold", {1.8f, 0, 0});
  }

  GameObject* makeMineral(const std::string& name, Vec3 pos) {
    GameObject* m = box(name, pos, Vec3(0.2f), "Mineral", false, stone);
    m->addComponent<RayCast>();
    m->addComponent<UpdateRotation>();
    return m;
  }

  // Lifting the hammer away for two steps ends an earlier contact, so the move onto the target
  // counts as a fresh one. The target's position is read after those steps, because a released
  // mineral has a body and may have moved meanwhile.
  void strike(GameObject* target) {
    hammer->transform().setPosition({0, 5, 0});
    steps(2);
    hammer->transform().setPosition(target->transform().position());
    steps(1);
  }

  static bool released(GameObject* m, GameObject* bowl) {
    return m->getComponent<ef::Rigidbody>() && m->transform().parent() == &bowl->transform() &&
           !m->getComponent<RayCast>() && !m->getComponent<UpdateRotation>();
  }
};

TEST_F(CrushTest, ShellBreaksOnlyWhileTheHammerIsHeldAndMineralsComeLooseOnceEitherWay) {
  ef::Ref<GameObject> shellRef = shell, stoneRef = stone;
  strike(shell);
  EXPECT_TRUE(shellRef) << "an idle hammer breaks nothing";
  EXPECT_TRUE(vibrations().empty());
  EXPECT_EQ(plays("StoneBreaker"), 0);

  // Minerals come loose whether the hammer is held or not.
  Vec3 at = mineral->transform().position();
  strike(mineral);
  EXPECT_TRUE(released(mineral, bowl));
  // The bowl is at (3, -2, 0) and the mineral sits 0.8 from the stone along x, so a change of
  // parent that kept the local offset would put it at (3.8, -2, 0) instead of near (1.8, 0, 0).
  EXPECT_TRUE(near(mineral->transform().position(), at, 0.02f)) << "it keeps its place as it leaves the stone";
  EXPECT_EQ(vibrations(), std::vector<int>{30});
  EXPECT_EQ(plays("StoneBreaker"), 1);
  EXPECT_TRUE(stoneRef) << "the shell still stands";

  GameManager::Instance().isHammerPicked = true;
  Vec3 shellPos = shell->transform().position();
  ef::Quat shellRot = shell->transform().rotation();
  strike(shell);
  EXPECT_FALSE(shellRef);
  EXPECT_EQ(vibrations(), (std::vector<int>{30, 30}));
  EXPECT_EQ(plays("StoneBreaker"), 2);
  GameObject* burst = world.find("Burst");
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->transform().parent(), nullptr);
  EXPECT_TRUE(near(burst->transform().position(), shellPos));
  EXPECT_TRUE(ef::sameRotation(burst->transform().rotation(), shellRot));
  frames(2);
  EXPECT_FALSE(stoneRef) << "an emptied stone removes itself";

  // Meeting the hammer again, a free mineral causes nothing.
  strike(mineral);
  EXPECT_EQ(vibrations().size(), 2u);
  EXPECT_EQ(plays("StoneBreaker"), 2);
}

TEST_F(CrushTest, ProbeReleasesAboveAPlaneOnlyAndNeverTwiceWhenTheHammerStrikesTooInTheSameFrame) {
  box("Crate", {1.8f, -1, 0}, Vec3(0.5f));
  steps(3);
  EXPECT_TRUE(mineral->getComponent<RayCast>()) << "only a \"Plane\" below lets a mineral go";
  EXPECT_FALSE(mineral->getComponent<ef::Rigidbody>());

  GameObject* second = makeMineral("Silver", {-2, 0, 0});
  box("Table", {-2, -1.5f, 0}, {1, 0.2f, 1}, "Plane");
  box("Table", {5, -1.5f, 0}, {1, 0.2f, 1}, "Plane");
  GameObject* third = makeMineral("Tin", {5, 0, 0});
  // The hammer is placed on the third mineral while a plane lies below it, so the strike and the
  // probe both apply in the one step that follows.
  hammer->transform().setPosition(third->transform().position());
  steps(1);
  EXPECT_TRUE(released(second, bowl));
  EXPECT_TRUE(vibrations().size() == 1u && plays("StoneBreaker") == 1) << "the probe itself is silent";
  EXPECT_TRUE(released(third, bowl));
  EXPECT_EQ(third->getComponents<ef::Rigidbody>().size(), 1u) << "released once, by the hammer";
  EXPECT_EQ(second->getComponents<ef::Rigidbody>().size(), 1u);
}

TEST_F(CrushTest, StoneLandsOnThePlaneOnceAndStaysThere) {
  GameObject* rock = make("Falling", {-4, 1.5f, 0});
  rock->addComponent<StoneTrigger>();
  rock->addComponent<ef::SphereCollider>(0.25f);
  rock->addComponent<ef::Rigidbody>();
  box("Shell", {-4, 1.5f, 0}, Vec3(0.3f), "Stone", false, rock);
  box("Table", {-4, 0, 0}, {2, 0.2f, 2}, "Plane", true);
  auto* trigger = rock->getComponent<StoneTrigger>();
  for (int i = 0; i < 200 && !trigger->landed(); ++i) steps(1);
  ASSERT_TRUE(trigger->landed());
  steps(1);
  EXPECT_FALSE(rock->getComponent<ef::Rigidbody>());
  EXPECT_FALSE(rock->getComponent<ef::SphereCollider>());
  Vec3 rest = rock->transform().position();
  EXPECT_GT(rest.y, 0.0f);
  // The stone starts at 1.5 and the table is centred at 0. The two bounds tell a rest on its top
  // from a fall through it and from a stop in mid-air.
  EXPECT_LT(rest.y, 0.5f);
  steps(50);
  EXPECT_TRUE(near(rock->transform().position(), rest, 1e-5f));
}

TEST_F(ForgeTest, UpdateRotationSnapsBackOnEveryFifthPhysicsStepOnly) {
  GameObject* m = make("Gold");
  auto* hold = m->addComponent<UpdateRotation>();
  for (int step = 1; step <= 15; ++step) {
    // The pose is knocked askew before each step, so a reset shows on the very step that makes it:
    // steps 5, 10 and 15 read zero and the other twelve keep (10, 20, 30).
    m->transform().setLocalEulerAngles({10, 20, 30});
    steps(1);
    bool reset = ef::nearlyEqual(angles(m->transform().localEuler()), Vec3(0), 1e-3f);
    EXPECT_EQ(reset, step % 5 == 0) << "step " << step;
  }
  EXPECT_EQ(hold->stepCount(), 15);
}

}  // namespace
