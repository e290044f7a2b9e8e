// The moving obstacles: the pendulum's arc and swing, the endless spins and bobs.
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/tween.hpp"
#include "game/training/obstacles.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;

namespace {

constexpr float kStep = 0.02f;

class ObstacleTest : public testing_support::WorldTest {
 protected:
  void SetUp() override { world.makeCurrent(); }
  GameObject* thing(Vec3 euler = Vec3(0), Vec3 pos = Vec3(0)) {
    GameObject* o = world.createObject("Obstacle");
    o->transform().setPosition(pos);
    o->transform().setEulerAngles(euler);
    return o;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  // The shortest turn from a to b about one Euler axis, in degrees.
  static float turned(float a, float b) { return deltaAngle(a, b); }
};

}  // namespace

TEST_F(ObstacleTest, PendulumArcEndsWrapTheirEulerZ) {
  struct Case {
    float startZ, angle, startEnd, farEnd;  // Euler z of qStart and qEnd, read back in [0, 360)
  };
  // 150 + 90 = 240 and 150 - 90 = 60; -170 + 30 = -140 reads back as 220, and -170 - 30 = -200 as
  // 160. No case ends at 0, where a tiny error could read as nearly 360 and fail the comparison.
  for (const Case& c : {Case{0, 90, 90, 270}, Case{150, 90, 240, 60}, Case{-170, 30, 220, 160}, Case{10, 0, 10, 10}}) {
    GameObject* o = thing({0, 30, c.startZ});
    auto* p = o->addComponent<Pendulum>();
    p->angle = c.angle;
    steps(1);
    EXPECT_NEAR(quatToEuler(p->qStartRotation()).z, c.startEnd, 1e-3f) << c.startZ << " + " << c.angle;
    EXPECT_NEAR(quatToEuler(p->qEndRotation()).z, c.farEnd, 1e-3f) << c.startZ << " - " << c.angle;
    EXPECT_NEAR(quatToEuler(p->qStartRotation()).y, 30, 1e-3f) << "x and y unchanged";
    world.destroy(o);
  }
}

TEST_F(ObstacleTest, PendulumWaitsThenApproachesTheFarEndThenSwingsWithPeriodTwoPiOverSpeed) {
  for (float speed : {1.5f, 3.0f}) {
    GameObject* o = thing();
    auto* p = o->addComponent<Pendulum>();
    p->angle = 60;
    p->speed = speed;
    world.frame(kStep);
    EXPECT_TRUE(sameRotation(o->transform().rotation(), identityQuat()))
        << "a start delay of 0 still waits: no motion in the step of the start";
    // The approach turns at most `speed` degrees a step towards qEnd.
    int approach = 0;
    // With qEnd 60 degrees from the start, the approach takes about 40 steps at speed 1.5 and 20
    // at speed 3; the limit of 1000 ends the loop if the swing does not begin.
    while (!p->swinging() && approach < 1000) {
      float before = quatToEuler(o->transform().rotation()).z;
      steps(1);
      // Only steps that end while still approaching are measured; the one that arrives at qEnd has
      // already switched to swinging.
      if (!p->waiting() && !p->swinging()) {
        EXPECT_LE(std::abs(turned(before, quatToEuler(o->transform().rotation()).z)), speed + 1e-3f);
      }
      ++approach;
    }
    ASSERT_TRUE(p->swinging());
    EXPECT_FLOAT_EQ(p->swingClock(), 0) << "the swing does not start in the step that arrives";
    steps(1);
    EXPECT_FLOAT_EQ(p->swingClock(), kStep) << "the first swing step counts one step";
    EXPECT_LT(p->swingProgress(p->swingClock()), 1.0f) << "just short of qEnd";
    EXPECT_GT(p->swingProgress(p->swingClock()), 0.999f);
    // The period: between two passes through the middle of the arc the same way round (where it
    // moves fastest, so the pass is sharp), with the crossing time interpolated between steps.
    auto side = [&] {
      // Negative near qEnd, positive near qStart and 0 in the middle of the arc, where both angles
      // are equal.
      Quat q = o->transform().rotation();
      return angleBetween(q, p->qEndRotation()) - angleBetween(q, p->qStartRotation());
    };
    float prev = side();
    std::vector<float> passes;
    // Three full periods of steps: at speed 1.5 a period is about 4.19 s, which gives 628 steps.
    // Starting beside qEnd, that holds three passes the same way round, of which two are needed.
    for (int i = 0; i < int(3 * 2 * kPi / speed / kStep); ++i) {
      steps(1);
      float now = side();
      // Going from negative to positive is the way from qEnd to qStart, which happens once a
      // period. The zero lies now / (now - prev) of a step back: with prev -1 and now 3, three
      // quarters of a step before the current clock.
      if (prev < 0 && now >= 0) passes.push_back(p->swingClock() - kStep * now / (now - prev));
      prev = now;
    }
    ASSERT_GE(passes.size(), 2u) << speed;
    EXPECT_NEAR(passes[1] - passes[0], 2 * kPi / speed, 0.01f) << "speed " << speed;
    // The pass through the middle comes a quarter of a period, pi / (2 * speed), after leaving
    // qEnd, so this is the clock value at which the swing stood at qEnd.
    std::vector<float> ends = {passes[0] - kPi / (2 * speed)};
    // Half a swing away it stands at qStart.
    EXPECT_TRUE(sameRotation(p->swingRotation(ends[0] + kPi / speed), p->qStartRotation(), 1e-4f));
    world.destroy(o);
  }
}

TEST_F(ObstacleTest, APendulumWithoutAnArcSwingsAfterItsFirstApproachStep) {
  GameObject* o = thing({0, 0, 40});
  auto* p = o->addComponent<Pendulum>();
  // With an angle of 0 both ends equal the starting rotation of 40 degrees, so there is nothing
  // left to approach once the delay is over.
  p->angle = 0;
  p->startDelay = 0.5f;
  steps(20);
  EXPECT_TRUE(p->waiting()) << "0.4 s of a 0.5 s delay";
  while (p->waiting()) steps(1);
  EXPECT_FALSE(p->swinging());
  steps(1);
  EXPECT_TRUE(p->swinging()) << "already at qEnd: the first approach step ends the approach";
  EXPECT_FLOAT_EQ(p->swingClock(), 0);
}

namespace {
struct SpinCase {
  int value;
  int axis;    // the Euler axis that turns, -1 for none
  float sign;  // the way it turns
};
}  // namespace

TEST_F(ObstacleTest, SpinsTurnOneLocalAxisAtTheirRateWhicheverComponentAsksAndOthersStartNothing) {
  const SpinCase cases[] = {{0, 0, -1}, {1, 1, -1}, {2, 2, -1}, {3, 0, 1},
                            {4, 1, 1},  {5, 2, 1},  {6, -1, 0}, {-1, -1, 0}};
  for (const SpinCase& c : cases) {
    for (int kind = 0; kind < 3; ++kind) {
      if (kind == 2 && (c.value == 1 || c.value == 4)) continue;  // Mover bobs on these
      GameObject* o = thing({10, 20, 30});
      if (kind == 0) {
        auto* r = o->addComponent<Rotator>();
        r->rotation = Rotator::RotateType(c.value);
        r->speed = 45;
      } else if (kind == 1) {
        auto* r = o->addComponent<LoopRotate>();
        r->movement = LoopRotate::rotateType(c.value);
        r->speed = 45;
      } else {
        auto* r = o->addComponent<Mover>();
        r->motion = Mover::MoveType(c.value);
        r->speed = 45;
      }
      world.frame(1.0f / 60);  // starts
      // Read after the first frame, which starts the component, so that the 60 frames below
      // measure one second of turning at 45 degrees a second.
      Vec3 before = o->transform().localEuler();
      for (int i = 0; i < 60; ++i) world.frame(1.0f / 60);
      Vec3 after = o->transform().localEuler();
      for (int a = 0; a < 3; ++a) {
        float want = a == c.axis ? 45 * c.sign : 0;
        // Taken as the shortest turn, so passing 0 does not matter: x going from 10 to -35 counts
        // as -45 even if -35 reads back as 325.
        EXPECT_NEAR(turned(before[a], after[a]), want, 0.05f)
            << "value " << c.value << " kind " << kind << " axis " << a;
      }
      // A value that names no spin must leave no tween on the transform, not just a tween that
      // turns nothing.
      EXPECT_EQ(tween::isTweening(o->transform()), c.axis >= 0) << "value " << c.value << " kind " << kind;
      world.destroy(o);
    }
  }
}

TEST_F(ObstacleTest, MoverBobsUpAndBackForeverAndAZeroBobStandsStill) {
  struct Case {
    int motion;
    float value;
    float heights[5];  // at 0, 1, 2, 3, 4 s
  };
  // At speed 1 a bob of 2 takes 2 s out and 2 s back. Motion 1 first goes up, from 1 to 3; motion
  // 4 first goes down, from 1 to -1.
  for (const Case& c : {Case{1, 2, {1, 2, 3, 2, 1}}, Case{4, 2, {1, 0, -1, 0, 1}}, Case{1, 0, {1, 1, 1, 1, 1}}}) {
    GameObject* o = thing(Vec3(0), {4, 1, 2});
    auto* m = o->addComponent<Mover>();
    m->motion = Mover::MoveType(c.motion);
    m->speed = 1;
    m->value = c.value;
    world.frame(0.0f);  // starts without time passing
    for (int s = 0; s < 5; ++s) {
      EXPECT_NEAR(o->transform().position().y, c.heights[s], 2e-3f) << "motion " << c.motion << " at " << s << " s";
      EXPECT_FLOAT_EQ(o->transform().position().x, 4);
      for (int i = 0; i < 60; ++i) world.frame(1.0f / 60);
    }
    world.destroy(o);
  }
}

TEST_F(ObstacleTest, RotationTiltsItsObjectAndSpinsThreeTurnsEveryPointEightSeconds) {
  GameObject* o = thing({0, 0, 0});
  o->addComponent<Rotation>();
  world.frame(0.0f);
  EXPECT_NEAR(o->transform().eulerAngles().z, Rotation::kTilt, 1e-3f);
  Vec3 up = o->transform().up();
  world.frame(0.1f);  // a third of a turn back: -135 degrees
  EXPECT_NEAR(turned(0, o->transform().eulerAngles().y), -135, 0.1f);
  EXPECT_NEAR(o->transform().eulerAngles().z, Rotation::kTilt, 1e-3f) << "the tilt stays";
  // With the 0.1 s frame above this makes 0.8 s: 8 * 135 = 1080 degrees, three whole turns.
  for (int i = 0; i < 7; ++i) world.frame(0.1f);
  EXPECT_TRUE(nearlyEqual(o->transform().up(), up, 1e-3f)) << "back where it began after 0.8 s";
}
