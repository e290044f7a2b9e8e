// Tweens driven by the frame loop: values over time, loops, speed-based lengths, rotations the
// shortest way, spins, delays and clocks, completion order, kills and destroyed targets.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::Recorder;
using testing_support::WorldTest;

namespace {

// Angles compared on the circle: 359.9 is near 0.
::testing::AssertionResult anglesNear(float a, float b, float eps = 0.05f) {
  float d = std::abs(deltaAngle(a, b));
  if (d <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by " << d << " degrees";
}

::testing::AssertionResult vecNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  if (nearlyEqual(a, b, eps)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

struct Fader : Component {
  float alpha = 1;
};

}  // namespace

class TweenTest : public WorldTest {
 protected:
  Transform& make(const char* name, Vec3 pos = Vec3(0)) {
    Transform& t = world.createObject(name)->transform();
    t.setPosition(pos);
    return t;
  }
  Tweens& tweens() { return world.service<Tweens>(); }
};

// ---------------------------------------------------------------- values over time

TEST_F(TweenTest, MoveFollowsItsEaseAndLandsExactlyOnTheTargetOnItsLastFrame) {
  Transform& a = make("A", {0, 0, 0});
  Transform& b = make("B", {0, 0, 0});
  int done = 0;
  tween::move(a, {4, 0, 0}, 1.0f).ease(Ease::Linear).onComplete([&] { ++done; });
  tween::move(b, {4, 0, 0}, 1.0f);  // no ease named: out-quad
  frames(1);                        // made outside the tween pass: it already ran one frame
  EXPECT_NEAR(a.position().x, 4.0f / 60.0f, 1e-4f);
  frames(29);
  EXPECT_NEAR(a.position().x, 2.0f, 1e-3f);
  EXPECT_NEAR(b.position().x, 3.0f, 1e-3f);  // 4 * (1 - 0.5^2)
  frames(29);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(tween::isTweening(a));
  frames(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(a.position(), Vec3(4, 0, 0));
  EXPECT_EQ(b.position(), Vec3(4, 0, 0));
  EXPECT_FALSE(tween::isTweening(a));
  EXPECT_EQ(tweens().count(), 0);
}

TEST_F(TweenTest, LocalAndWorldMovesAndSingleAxesLeaveTheOtherAxesLive) {
  Transform& parent = make("Parent", {10, 0, 0});
  parent.setLocalScale({2, 2, 2});
  Transform& local = make("Local");
  local.setParent(&parent, false);
  Transform& world_ = make("World");
  world_.setParent(&parent, false);
  Transform& bob = make("Bob", {1, 5, 1});

  tween::localMove(local, {1, 0, 0}, 0.5f);
  tween::move(world_, {1, 0, 0}, 0.5f);
  tween::moveY(bob, 7.0f, 1.0f).ease(Ease::Linear);
  seconds(0.5);
  EXPECT_TRUE(vecNear(local.localPosition(), {1, 0, 0}));
  EXPECT_TRUE(vecNear(local.position(), {12, 0, 0}));
  EXPECT_TRUE(vecNear(world_.position(), {1, 0, 0}));
  // Something else moves x and z while the y tween runs: they are kept.
  bob.setPosition({3, bob.position().y, -2});
  seconds(0.5);
  EXPECT_TRUE(vecNear(bob.position(), {3, 7, -2}));
}

TEST_F(TweenTest, ScaleAxesAndFromValueAreAppliedAtOnceEvenBeforeADelay) {
  Transform& sword = make("Sword");
  sword.setLocalScale({0.5f, 0.5f, 0.5f});
  Transform& button = make("Button");
  Vec3 seenAtCompletion{-1};
  tween::scale(sword, {1, 1, 1}, 1.0f).from(Vec3(1, 0, 1)).delay(0.5f).onComplete([&] {
    seenAtCompletion = sword.localScale();
  });
  EXPECT_EQ(sword.localScale(), Vec3(1, 0, 1));  // before any frame
  tween::scaleXY(button, {1.1f, 1.2f}, 1.0f);
  button.setLocalScale({1, 1, 3});  // z is not tweened and stays as set
  seconds(0.4);
  EXPECT_EQ(sword.localScale(), Vec3(1, 0, 1));  // still in its delay
  seconds(1.1);
  EXPECT_EQ(seenAtCompletion, Vec3(1, 1, 1));
  EXPECT_TRUE(vecNear(button.localScale(), {1.1f, 1.2f, 3}));
}

TEST_F(TweenTest, GetterSetterTweensDriveAnyValueAndEndWithTheirOwner) {
  GameObject* panel = world.createObject("Panel");
  Fader* fader = panel->addComponent<Fader>();
  int sets = 0;
  tween::floatTween(
      world, fader, [fader] { return fader->alpha; },
      [fader, &sets](float v) {
        fader->alpha = v;
        ++sets;
      },
      0.0f, 1.0f)
      .ease(Ease::Linear);
  Vec4 colour{1, 1, 1, 1};
  tween::vec4Tween(
      world, nullptr, [&] { return colour; }, [&](const Vec4& c) { colour = c; }, Vec4(0, 0.5f, 1, 0), 0.5f);
  seconds(0.5);
  EXPECT_NEAR(fader->alpha, 0.5f, 1e-3f);
  EXPECT_EQ(colour, Vec4(0, 0.5f, 1, 0));
  EXPECT_TRUE(tweens().isTweening(*fader));

  world.destroy(fader);
  frames(1);  // the tween still runs in the frame of the destroy call; the component goes at its end
  int setsAtDestroy = sets;
  seconds(1.0);
  EXPECT_EQ(sets, setsAtDestroy);
  EXPECT_EQ(tweens().count(), 0);
}

// ---------------------------------------------------------------- loops

TEST_F(TweenTest, RestartLoopsBeginEachLegAtTheStartAndCompleteAfterTheLastLeg) {
  Transform& t = make("T", {0, 0, 0});
  int done = 0;
  tween::moveX(t, 1.0f, 1.0f).ease(Ease::Linear).loops(3, LoopType::Restart).onComplete([&] { ++done; });
  seconds(1.5);
  EXPECT_NEAR(t.position().x, 0.5f, 1e-3f);  // second leg, from the start again
  seconds(2.5 - 1.5);
  EXPECT_NEAR(t.position().x, 0.5f, 1e-3f);
  frames(29);
  EXPECT_EQ(done, 0);
  frames(1);  // frame 180: three legs of one second
  EXPECT_EQ(done, 1);
  EXPECT_EQ(t.position().x, 1.0f);
}

TEST_F(TweenTest, PingPongLegsTakeOneDurationEachAndPlayTheCurveBackwardOnTheWayBack) {
  Transform& lin = make("Lin");
  Transform& quad = make("Quad");
  int done = 0;
  tween::moveX(lin, 1.0f, 0.5f).ease(Ease::Linear).loops(2, LoopType::PingPong).onComplete([&] { ++done; });
  tween::moveX(quad, 1.0f, 0.5f).loops(-1, LoopType::PingPong);  // out-quad, endless
  frames(15);
  EXPECT_NEAR(lin.position().x, 0.5f, 1e-3f);
  EXPECT_NEAR(quad.position().x, 0.75f, 1e-3f);
  frames(15);
  EXPECT_NEAR(lin.position().x, 1.0f, 1e-3f);  // the turn
  frames(15);
  EXPECT_NEAR(lin.position().x, 0.5f, 1e-3f);
  // The way back mirrors the curve in time: half-way back it stands where the forward leg
  // stood half-way (0.75 for out-quad), not at 0.25.
  EXPECT_NEAR(quad.position().x, 0.75f, 1e-3f);
  frames(14);
  EXPECT_EQ(done, 0);
  frames(1);  // frame 60: there and back
  EXPECT_EQ(done, 1);
  EXPECT_EQ(lin.position().x, 0.0f);

  // The endless one keeps going, and never completes.
  seconds(10.0);
  EXPECT_NEAR(quad.position().x, 0.0f, 1e-3f);  // 22 legs of 0.5 s: back at the start
  EXPECT_EQ(tweens().count(), 1);
}

// ---------------------------------------------------------------- speed-based lengths

TEST_F(TweenTest, SpeedBasedTweensTakeDistanceOverSpeed) {
  struct Case {
    const char* name;
    std::function<Tween(Transform&)> make;
    float expected;  // seconds per leg
  };
  const Case cases[] = {
      {"move 3 units at 2/s",
       [](Transform& t) {
         return tween::move(t, {3, 0, 0}, 2.0f);
       },
       1.5f},
      {"move diagonal 3-4-0 at 10/s",
       [](Transform& t) {
         return tween::move(t, {3, 4, 0}, 10.0f);
       },
       0.5f},
      {"scale x to 0.98 at 0.1/s", [](Transform& t) { return tween::scaleX(t, 0.98f, 0.1f); }, 0.2f},
      {"rotate z +5 to -5 at 45 deg/s",
       [](Transform& t) {
         t.setEulerAngles({0, 0, 5});
         return tween::rotate(t, {0, 0, -5}, 45.0f);
       },
       10.0f / 45.0f},
      {"rotate y 350 to 10 at 20 deg/s",
       [](Transform& t) {
         t.setEulerAngles({0, 350, 0});
         return tween::rotate(t, {0, 10, 0}, 20.0f);
       },
       1.0f},
      {"local spin x by -20 at 180 deg/s",
       [](Transform& t) { return tween::localSpin(t, Axis::X, -20.0f, 180.0f).relative(); }, 20.0f / 180.0f},
      {"float 1 to 0 at 4/s",
       [](Transform& t) {
         static float v;
         v = 1;
         return tween::floatTween(
             t.gameObject().world(), nullptr, [] { return v; }, [](float x) { v = x; }, 0.0f, 4.0f);
       },
       0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = make(c.name);
    Tween h = c.make(t).speedBased().ease(Ease::Linear);
    EXPECT_EQ(h.duration(), -1.0f);  // unknown until it starts
    frames(1);
    EXPECT_NEAR(h.duration(), c.expected, 1e-4f);
    tweens().killAll();
  }

  // And the length really is the running time.
  Transform& t = make("Timed");
  int done = 0;
  tween::move(t, {3, 0, 0}, 2.0f).speedBased().onComplete([&] { ++done; });
  frames(89);
  EXPECT_EQ(done, 0);
  frames(1);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ZeroDistanceCompletesAtOnceAndAnEndlessOneStandsStill) {
  LogCapture log;
  Transform& still = make("Mover", {0, 2, 0});
  Transform& once = make("Once", {1, 1, 1});
  Transform& stuck = make("Stuck", {0, 0, 0});
  int done = 0;
  Tween never = tween::move(stuck, {1, 0, 0}, 0.0f).speedBased().onComplete([&] { done += 100; });
  Tween bob = tween::localMoveY(still, still.position().y + 0.0f, 1.5f)
                  .speedBased()
                  .ease(Ease::Linear)
                  .loops(-1, LoopType::PingPong);
  tween::move(once, {1, 1, 1}, 3.0f).speedBased().onComplete([&] { ++done; });
  frames(1);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(bob.active());
  EXPECT_EQ(bob.duration(), 0.0f);
  seconds(2.0);
  EXPECT_EQ(still.position(), Vec3(0, 2, 0));
  EXPECT_TRUE(bob.active());
  // A speed of 0 cannot get anywhere: it stays put, says so, and never completes.
  EXPECT_EQ(stuck.position(), Vec3(0, 0, 0));
  EXPECT_TRUE(never.active());
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(log.contains("cannot cover"));
  EXPECT_EQ(tweens().count(), 2);
}

// ---------------------------------------------------------------- rotations

TEST_F(TweenTest, RotateGoesTheShortestWayAcrossZero) {
  struct Case {
    float from, to, midway;
  };
  for (Case c : {Case{350, 10, 0}, Case{10, 350, 0}, Case{300, 40, 350}, Case{0, 270, 315}}) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    Transform& t = make("Crossing");
    t.setEulerAngles({0, c.from, 0});
    Tween h = tween::rotate(t, {0, c.to, 0}, 1.0f).ease(Ease::Linear);
    float maxStep = 0, last = c.from;
    for (int i = 0; i < 60; ++i) {
      frames(1);
      float y = t.eulerAngles().y;
      maxStep = std::max(maxStep, std::abs(deltaAngle(last, y)));
      last = y;
      if (i == 29) {
        EXPECT_TRUE(anglesNear(y, c.midway, 0.1f));
      }
    }
    EXPECT_FALSE(h.active());
    EXPECT_TRUE(anglesNear(t.eulerAngles().y, c.to));
    EXPECT_LE(maxStep, std::abs(deltaAngle(c.from, c.to)) / 60.0f + 0.01f);
  }
}

TEST_F(TweenTest, WorldAndLocalRotationsReachTheirEulerTargetsUnderATurnedParent) {
  Transform& parent = make("Parent");
  parent.setEulerAngles({0, 90, 0});
  Transform& cam = make("Camera");
  cam.setParent(&parent, false);
  Transform& crucible = make("Crucible");
  crucible.setParent(&parent, false);
  tween::rotate(cam, {54, 180, 0}, 0.5f);
  tween::localRotate(crucible, {-45, 0, 0}, 0.5f);
  seconds(0.5);
  EXPECT_TRUE(sameRotation(cam.rotation(), eulerToQuat({54, 180, 0})));
  EXPECT_TRUE(sameRotation(crucible.localRotation(), eulerToQuat({-45, 0, 0})));
}

TEST_F(TweenTest, SpinTurnsOneAxisFor27MinutesAt90DegreesPerSecondAndKeepsTheOthers) {
  Transform& parent = make("Course");
  parent.setEulerAngles({0, 45, 0});
  Transform& t = make("Rotator");
  t.setParent(&parent, false);
  t.setLocalEulerAngles({30, 0, 10});
  Tween h = tween::localSpin(t, Axis::Y, -150000.0f, 90.0f).speedBased().ease(Ease::Linear).loops(-1);
  const float dt = 1.0f / 3.0f;  // the longest frame the clock allows, to cover half an hour fast
  frames(3, dt);
  EXPECT_NEAR(h.duration(), 150000.0f / 90.0f, 1e-2f);
  EXPECT_GT(h.duration(), 27 * 60.0f);
  EXPECT_TRUE(anglesNear(t.localEuler().y, 270));  // -90 after one second
  EXPECT_TRUE(anglesNear(t.localEuler().x, 30, 1e-3f));
  EXPECT_TRUE(anglesNear(t.localEuler().z, 10, 1e-3f));

  frames(3 * 1000 - 3, dt);  // 1000 s: -90000 degrees
  EXPECT_TRUE(anglesNear(t.localEuler().y, 0, 0.1f));
  frames(3 * 600, dt);  // 1600 s: 26 min 40 s, still on its first run
  EXPECT_TRUE(anglesNear(t.localEuler().y, float(std::fmod(-90.0 * 1600 + 360 * 1000, 360.0)), 0.1f));
  frames(3 * 70, dt);  // 1670 s: restarted 3.33 s ago from 0
  EXPECT_TRUE(anglesNear(t.localEuler().y, 360.0f - 90.0f * (1670.0f - 150000.0f / 90.0f), 0.1f));
  EXPECT_TRUE(anglesNear(t.localEuler().x, 30, 1e-3f));
  EXPECT_TRUE(anglesNear(t.localEuler().z, 10, 1e-3f));
  EXPECT_TRUE(h.active());
}

TEST_F(TweenTest, SpinAboutXPassesStraightUpAndOverWithoutDisturbingYAndZ) {
  // Past x = 90 the Euler read-back switches to another triple (x 80, y +180, z +180); the spin
  // must keep counting its own x against the y and z it started with.
  Transform& t = make("Mover");
  t.setLocalEulerAngles({0, 30, 10});
  tween::localSpin(t, Axis::X, 360.0f, 1.0f).ease(Ease::Linear);
  for (int i = 1; i <= 60; ++i) {
    frames(1);
    float x = 360.0f * float(i) / 60.0f;
    ASSERT_TRUE(sameRotation(t.localRotation(), eulerToQuat({x, 30, 10}), 1e-5f)) << "at x = " << x;
  }
}

TEST_F(TweenTest, HammerSwingIsARelativeLocalSpinThatPingPongsAtItsSpeed) {
  Transform& hammer = make("Hammer");
  hammer.setLocalEulerAngles({20, 270, 0});
  tween::localSpin(hammer, Axis::X, -18.0f, 100.0f)
      .relative()
      .speedBased()
      .ease(Ease::Linear)
      .loops(-1, LoopType::PingPong);
  // Legs of 0.18 s: down to 2 degrees, back up to 20, down again...
  frames(9);  // 0.15 s
  EXPECT_TRUE(anglesNear(hammer.localEuler().x, 5, 0.05f));
  frames(9);  // 0.30 s: 0.12 s into the way back
  EXPECT_TRUE(anglesNear(hammer.localEuler().x, 14, 0.05f));
  frames(18);  // 0.60 s: the fourth leg (back up), 0.06 s in
  EXPECT_TRUE(anglesNear(hammer.localEuler().x, 8, 0.05f));
  EXPECT_TRUE(anglesNear(hammer.localEuler().y, 270, 1e-3f));
  EXPECT_TRUE(anglesNear(hammer.localEuler().z, 0, 1e-3f));

  // Switching the swing off: stop its tweens and put the hammer back.
  EXPECT_EQ(tween::killTweensOf(hammer), 1);
  hammer.setLocalEulerAngles({20, 270, 0});
  frames(5);
  EXPECT_TRUE(anglesNear(hammer.localEuler().x, 20, 1e-3f));
}

TEST_F(TweenTest, WorldSpinRestartsFromTheSameAngleEveryLeg) {
  Transform& t = make("Rotation");
  t.rotateAround(kForward, 5.0f);  // a fixed tilt
  tween::spin(t, Axis::Y, -1080.0f, 0.8f).ease(Ease::Linear).loops(-1, LoopType::Restart);
  seconds(0.2);
  EXPECT_TRUE(anglesNear(t.eulerAngles().y, 90, 0.05f));  // a quarter of -1080
  seconds(0.8);
  EXPECT_TRUE(anglesNear(t.eulerAngles().y, 90, 0.05f));
  EXPECT_TRUE(anglesNear(t.eulerAngles().z, 5, 1e-3f));
}

// ---------------------------------------------------------------- delays and clocks

TEST_F(TweenTest, DelayedTweensCaptureTheirStartWhenTheyStartAndStandStillAtTimeScaleZero) {
  Transform& game = make("Game");
  Transform& real = make("Real");
  Tween g = tween::moveX(game, 10.0f, 1.0f).ease(Ease::Linear).delay(0.5f);
  tween::moveX(real, 10.0f, 1.0f).ease(Ease::Linear).realTime();
  seconds(0.25);
  game.setPosition({6, 0, 0});  // moved during the delay: the tween starts from here
  world.time().setTimeScale(0);
  seconds(0.5);
  EXPECT_FALSE(g.started());
  EXPECT_NEAR(real.position().x, 7.5f, 1e-3f);
  world.time().setTimeScale(1);
  seconds(0.25);
  EXPECT_TRUE(g.started());
  EXPECT_NEAR(game.position().x, 6.0f, 1e-4f);
  seconds(0.5);
  EXPECT_NEAR(game.position().x, 8.0f, 1e-3f);
}

// ---------------------------------------------------------------- completion order and kills

TEST_F(TweenTest, ChainedCompletionsRunInOrderEachSeeingItsFinalValue) {
  // The pour: grow the sword from (1, 0, 1), lift it, set the mould aside, lay it on the anvil.
  Transform& sword = make("Sword", {0, 0.3f, 0});
  Transform& mould = make("Mould", {0, 0.3f, 0});
  Recorder rec;
  auto stamp = [&](const char* what) { rec.add(std::string(what) + "@" + std::to_string(world.time().frameCount())); };
  tween::scale(sword, {1, 1, 1}, 1.0f).from(Vec3(1, 0, 1)).onComplete([&] {
    EXPECT_EQ(sword.localScale(), Vec3(1, 1, 1));
    stamp("filled");
    tween::move(sword, {0, 0.59f, 0.088f}, 1.0f).onComplete([&] {
      EXPECT_EQ(sword.position(), Vec3(0, 0.59f, 0.088f));
      stamp("lifted");
      tween::move(mould, {-1.4f, 0.5f, 0}, 0.5f).onComplete([&] {
        stamp("aside");
        tween::move(sword, {0, 0.5f, 0.9f}, 1.0f).onComplete([&] { stamp("anvil"); });
      });
    });
  });
  seconds(4.0);
  ASSERT_EQ(rec.events, (std::vector<std::string>{"filled@60", "lifted@120", "aside@150", "anvil@210"}));
  EXPECT_EQ(sword.position(), Vec3(0, 0.5f, 0.9f));
  EXPECT_EQ(tweens().count(), 0);
}

TEST_F(TweenTest, ACompletionActionThatKillsItsTargetsTweensSparesTheOnesItStarts) {
  Transform& hammer = make("Hammer");
  int swingDone = 0, spinDone = 0;
  Tween swing = tween::moveY(hammer, 1.0f, 2.0f).onComplete([&] { ++swingDone; });
  Tween next;
  tween::moveX(hammer, 1.0f, 0.5f).onComplete([&] {
    // Stop every tween of the hammer, then start a new one on it.
    EXPECT_EQ(tween::killTweensOf(hammer), 1);
    next = tween::rotate(hammer, {0, 90, 0}, 0.5f).onComplete([&] { ++spinDone; });
  });
  seconds(0.5);
  EXPECT_FALSE(swing.active());
  EXPECT_TRUE(next.active());
  float yAtKill = hammer.position().y;
  seconds(1.0);
  EXPECT_EQ(hammer.position().y, yAtKill);  // the killed tween no longer moves it
  EXPECT_EQ(swingDone, 0);
  EXPECT_EQ(spinDone, 1);
  EXPECT_TRUE(anglesNear(hammer.eulerAngles().y, 90));
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndRunsNestedActionsOnce) {
  Transform& cam = make("Camera");
  Recorder rec;
  Tween waiting = tween::moveZ(cam, 5.0f, 1.0f).delay(3.0f).onComplete([&] { rec.add("delayed"); });
  tween::moveX(cam, 2.0f, 1.0f).onComplete([&] {
    rec.add("x");
    // Completing every other tween of the camera from inside a completion action.
    tween::killTweensOf(cam, true);
  });
  tween::moveY(cam, 3.0f, 0.25f).loops(-1, LoopType::PingPong).onComplete([&] { rec.add("endless"); });
  Tween rot = tween::rotate(cam, {0, 180, 0}, 4.0f).onComplete([&] {
    rec.add("rot");
    tween::killTweensOf(cam, true);  // nested: the others are already ended, nothing runs twice
  });
  seconds(1.0);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"x", "delayed", "rot"}));
  EXPECT_TRUE(vecNear(cam.position(), {2, 3, 5}));  // the endless one jumped to its target
  EXPECT_TRUE(anglesNear(cam.eulerAngles().y, 180));
  EXPECT_FALSE(waiting.active());
  EXPECT_FALSE(rot.active());
  seconds(1.0);
  EXPECT_EQ(rec.events.size(), 3u);
  EXPECT_EQ(tweens().count(), 0);
}

TEST_F(TweenTest, NewestTweenOnAValueWinsWhileAnOlderOneRunsOnToItsCompletion) {
  // The crucible tilts, is released half-way, and turns back while the tilt still completes.
  Transform& crucible = make("Crucible");
  crucible.setEulerAngles({270, 0, 0});
  bool pourCheck = false;
  tween::rotate(crucible, {-45, 0, 0}, 1.0f).onComplete([&] { pourCheck = true; });
  seconds(0.5);
  tween::rotate(crucible, {270, 0, 0}, 1.0f);
  seconds(0.5);
  EXPECT_TRUE(pourCheck);
  seconds(0.5);
  EXPECT_TRUE(sameRotation(crucible.rotation(), eulerToQuat({270, 0, 0})));
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweensSilently) {
  GameObject* stone = world.createObject("Stone");
  int done = 0;
  Tween h = tween::move(stone->transform(), {5, 0, 0}, 1.0f).onComplete([&] { ++done; });
  tween::scale(stone->transform(), {0, 0, 0}, 1.0f).delay(0.5f).onComplete([&] { ++done; });
  seconds(0.25);
  world.destroy(stone);
  frames(1);
  EXPECT_FALSE(h.active());
  h.ease(Ease::Linear).kill(true);  // a handle to an ended tween does nothing
  seconds(2.0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(tweens().count(), 0);
}
