// Hammering the cast blade straight, and the show that ends the forge run.
#include <gtest/gtest.h>

#include "engine/core/transform.hpp"
#include "tests/game/forge/forge_scene_fixture.hpp"

namespace {

// Exercises hammering: each swing takes a bend point's step off its angle, and a point whose angle
// lands exactly on zero is counted as straight. The fourth counted point finishes the blade, which
// starts the closing show and, seconds later, stores the sword and reloads the scene. The helpers
// give the bend points known angles, so a test can work out how many swings each one needs. A run
// has to be started before any bend point is touched.
class HammerTest : public sword_tests::ForgeSceneTest {
 protected:
  // The scene's bend points take these (start angle, step) values; more than four adds points
  // of the same make beside the blade.
  void setBends(const std::vector<std::pair<float, float>>& values) {
    // Entry i sets bend point i + 1, because the points are numbered from 1.
    for (size_t i = 0; i < values.size(); ++i) {
      int n = int(i) + 1;
      BendSword* b = bend(n);
      if (!b) {
        ef::GameObject* extra = world.createObject("BendPoint" + std::to_string(n));
        extra->setTag(game::tag::BendSword);
        // Placed two units above the first bend point, so swings at the blade's own points do not
        // reach it.
        extra->transform().setPosition(bend(1)->transform().position() + ef::Vec3(0, 2, 0));
        extra->addComponent<ef::BoxCollider>(ef::Vec3(0.16f, 0.2f, 0.09f));
        b = extra->addComponent<BendSword>();
        // segment() and the hit both work on the bone in obj, so an added point needs one of its
        // own.
        b->obj = world.createObject("ExtraBone" + std::to_string(n));
      }
      b->startValue = values[i].first;
      b->decreaseValue = values[i].second;
    }
  }
  // By default every bend takes three hits: 30, 20, 10, 0. The base run starts first, since the
  // values are written onto its bend points.
  void startRun(const std::vector<std::pair<float, float>>& values = {{30, 10}, {30, 10}, {30, 10}, {30, 10}}) {
    ForgeSceneTest::startRun();
    setBends(values);
  }
  ef::Transform& segment(int i) const { return bend(i)->obj->transform(); }
  int straightCount() const { return GameManager::Instance().StraightSwordCounter; }
  void straighten(int i) {
    // The limit of ten swings ends the loop for a bend that steps past zero and so never becomes
    // straight.
    for (int k = 0; k < 10 && !bend(i)->straight(); ++k) swing(i);
    ASSERT_TRUE(bend(i)->straight()) << "bend " << i;
  }
};

}  // namespace

TEST_F(HammerTest, ThirtyInStepsOfTenIsStraightAfterTheThirdHitCountedOnceAndClosed) {
  startRun();
  swing(1);
  swing(1);
  EXPECT_FLOAT_EQ(bend(1)->startValue, 10);
  EXPECT_FALSE(bend(1)->straight());
  EXPECT_EQ(plays("SwordHit"), 2);
  EXPECT_EQ(vibrations(), (std::vector<int>{10, 10}));
  EXPECT_TRUE(hit()->part->isPlaying());
  // The bone's local z rotation shows the angle still left, here 30 - 10 - 10 = 10 degrees.
  EXPECT_TRUE(ef::sameRotation(segment(1).localRotation(), ef::eulerToQuat({0, 0, 10})));

  swing(1);
  EXPECT_TRUE(bend(1)->straight());
  EXPECT_EQ(straightCount(), 1);
  // The collider goes off with the last hit, which is why the swings below add no sound, vibration
  // or count.
  EXPECT_FALSE(bend(1)->getComponent<ef::BoxCollider>()->enabled());
  EXPECT_TRUE(ef::sameRotation(segment(1).localRotation(), ef::identityQuat()));

  // Later swings through the same place meet nothing.
  swing(1);
  swing(1);
  EXPECT_EQ(plays("SwordHit"), 3);
  EXPECT_EQ(vibrations().size(), 3u);
  EXPECT_FLOAT_EQ(bend(1)->startValue, 0);
  EXPECT_EQ(straightCount(), 1);

  swing(2);
  EXPECT_FLOAT_EQ(bend(2)->startValue, 20) << "each bend point takes its own hits";
}

TEST_F(HammerTest, AnAngleSteppingPastZeroIsNeverCountedAndThreeStraightNeverFinish) {
  startRun({{30, 10}, {30, 10}, {30, 10}, {25, 10}});
  for (int i = 1; i <= 3; ++i) straighten(i);
  // 25 goes 15, 5, -5, -15, -25: it skips zero, so the bend stays open to hits and the counter
  // stays at three.
  for (int k = 0; k < 5; ++k) swing(4);
  EXPECT_FLOAT_EQ(bend(4)->startValue, -25);
  EXPECT_FALSE(bend(4)->straight());
  EXPECT_TRUE(bend(4)->getComponent<ef::BoxCollider>()->enabled()) << "still bent, still hittable";
  EXPECT_TRUE(ef::sameRotation(segment(4).localRotation(), ef::eulerToQuat({0, 0, -25})));
  EXPECT_EQ(straightCount(), 3);

  // Ten seconds is well beyond the five or so that a finished blade needs to reach the stored
  // sword.
  seconds(10);
  EXPECT_FALSE(hit()->finished());
  EXPECT_EQ(plays("Victory"), 0);
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 0) << "the run never ends";
}

TEST_F(HammerTest, OnlyBendPointsAreHitAndATaggedObjectWithoutABendOnlyRings) {
  startRun();
  ef::GameObject* stray = world.createObject("Stray");
  stray->transform().setPosition(ef::Vec3(0, -20, 0));
  auto* strayBox = stray->addComponent<ef::BoxCollider>();
  // The trigger is called directly, so only the tag decides the outcome, not where the hammer is.
  hit()->onTriggerBegin(*strayBox);
  EXPECT_EQ(plays("SwordHit"), 0);
  EXPECT_TRUE(vibrations().empty());

  stray->setTag("BendSword");
  hit()->onTriggerBegin(*strayBox);
  EXPECT_EQ(plays("SwordHit"), 1);
  EXPECT_EQ(vibrations(), (std::vector<int>{10}));
}

TEST_F(HammerTest, TheFourthStraightBendFinishesTheBladeAndTheRunEndsFourSecondsAfterTheSpinBegins) {
  startRun({{30, 10}, {30, 10}, {30, 10}, {30, 10}, {20, 10}});
  GameManager& gm = GameManager::Instance();
  // Kept now, because the record is checked only after the run has ended.
  const int slot = gm.currentSwordNumber;
  ASSERT_EQ(slot, 1);
  gm.SwordType = "Epic";
  gm.SwordPrice = 75;

  swing(5);  // a fifth bend point, hit once: it keeps its angle when the blade is done
  for (int i = 1; i <= 3; ++i) straighten(i);
  swing(4);
  swing(4);
  ASSERT_FALSE(hit()->finished());

  // The third hit on the fourth bend, frame by frame.
  head()->transform().setPosition(bend(4)->transform().position());
  // Stepping single frames instead of calling swing() pins down the finishing time that the later
  // delays are measured from.
  int framesToStraight = 0;
  while (!bend(4)->straight() && framesToStraight < 10) {
    frames(1);
    ++framesToStraight;
  }
  ASSERT_TRUE(bend(4)->straight());
  if (!hit()->finished()) frames(1);
  ASSERT_TRUE(hit()->finished()) << "finished in the frame it is counted or the next";
  const double finishedAt = world.time().time();

  HitSword* h = hit();
  EXPECT_EQ(h->smr->sharedMaterial(), h->mat);
  EXPECT_EQ(h->mr->sharedMaterials(), h->mats);
  for (int d = 1; d <= 5; ++d) EXPECT_FALSE(any("AnvilHammer" + std::to_string(d))->switchedOn()) << d;
  EXPECT_EQ(plays("Victory"), 1);
  EXPECT_FLOAT_EQ(bend(5)->startValue, 10);

  // Finishing happens once: a changed counter must neither undo it nor play Victory again.
  gm.StraightSwordCounter = 9;  // the counter can no longer change anything
  ef::GameObject* popup = any("SwordReady");
  while (!popup->switchedOn() && world.time().time() < finishedAt + 3) frames(1);
  ASSERT_TRUE(popup->switchedOn());
  const double spinAt = world.time().time();
  EXPECT_NEAR(spinAt - finishedAt, 1.0, 0.02);
  ef::Transform& cam = any("ForgeCamera")->transform();
  ef::Transform& sword = any("ForgedSword")->transform();
  EXPECT_TRUE(ef::nearlyEqual(cam.position(), ToolsHandler::Static->finalCameraPosition[size_t(mould - 1)], 1e-3f));
  EXPECT_TRUE(ef::sameRotation(cam.rotation(), ef::eulerToQuat({0, 180, 0}), 1e-3f));
  EXPECT_TRUE(ef::nearlyEqual(sword.position(), ef::Vec3(0.251f, 0.5f, 0.9f), 1e-3f));
  EXPECT_TRUE(ef::sameRotation(sword.rotation(), ef::eulerToQuat({270, 180, 0}), 1e-3f));

  seconds(1);
  // The angle is computed from the time really elapsed, as frames may not add up to exactly one
  // second; after 1.0 s it is 180 - 130 = 50 degrees.
  double spun = world.time().time() - spinAt;
  EXPECT_TRUE(ef::sameRotation(sword.localRotation(), ef::eulerToQuat({270, float(180 - 130 * spun), 0}), 2e-3f))
      << "turns at 130 degrees a second in the negative direction";
  EXPECT_EQ(plays("Victory"), 1);
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 0);

  while (_PlayerPrefs::GetSwordsTotalNumber() == 0 && world.time().time() < spinAt + 6) frames(1);
  // Four seconds from the spin, so about five from the finishing hit; until then nothing is
  // stored.
  EXPECT_NEAR(world.time().time() - spinAt, 4.0, 0.02);
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 1);
  EXPECT_EQ(slotRecord(slot), sword_tests::fullRecord(slot, mould, 1, "Epic", 75));

  // The reloaded scene puts the new sword on the rack.
  seconds(0.6);
  ASSERT_EQ(rackSwords().size(), 1u);
  EXPECT_EQ(rackSwords()[0]->name(), "RackSword1");
  EXPECT_EQ(GameManager::Instance().StraightSwordCounter, 0);
}
