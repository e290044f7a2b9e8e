// Routines and delayed calls: game-time versus real-time waits, stopping, invokes.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::WorldTest;

namespace {
// Drives coroutine routines and named delayed calls on a host component, and calls posted to the
// world, by stepping the fixture's world. Routines and delayed calls mostly mark progress in
// counters local to the test, which are compared just before and just after the moment a wait
// should end. Starting a routine runs it up to its first wait; the frames that follow resume it.
struct Host : Component {};

// The coroutine keeps a reference to marks, so the counter must outlive the routine. One stopped
// during its wait never reaches the increment.
Routine waitThenMark(double s, bool real, int& marks) {
  if (real)
    co_await waitRealtime(s);
  else
    co_await wait(s);
  ++marks;
}
}  // namespace

class RoutineTest : public WorldTest {
 protected:
  Host* host = nullptr;
  void SetUp() override { host = world.createObject("Host")->addComponent<Host>(); }
};

TEST_F(RoutineTest, GameTimeWaitStandsStillAtTimeScaleZeroWhileRealTimeWaitRuns) {
  int game = 0, real = 0;
  host->startRoutine(waitThenMark(0.5, false, game));
  host->startRoutine(waitThenMark(0.5, true, real));
  world.time().setTimeScale(0);
  seconds(1.0);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
  EXPECT_DOUBLE_EQ(world.time().time(), 0.0);
  world.time().setTimeScale(1);
  // No game time passed while frozen, so the whole 0.5 s is still to run: 0.45 s is too short,
  // 0.55 s enough.
  seconds(0.45);
  EXPECT_EQ(game, 0);
  seconds(0.1);
  EXPECT_EQ(game, 1);
}

TEST_F(RoutineTest, FourSecondWaitEndsOnFrame240AtSixtyFramesPerSecond) {
  int marks = 0;
  host->startRoutine(waitThenMark(4.0, false, marks));
  // 4 s at 60 frames a second is 240 frames, so the wait must neither end a frame early nor slip
  // to frame 241 through rounding.
  frames(239);
  EXPECT_EQ(marks, 0);
  frames(1);
  EXPECT_EQ(marks, 1);
}

TEST_F(RoutineTest, RoutineRunsAtOnceToItsFirstWaitAndResumesOnLaterFrames) {
  std::vector<uint64_t> seen;
  // The captures live in the lambda object, not in the coroutine, so r must stay alive as long as
  // the routine may resume.
  auto r = [&]() -> Routine {
    seen.push_back(world.time().frameCount());
    co_await nextFrame();
    seen.push_back(world.time().frameCount());
    co_await endOfFrame();
    seen.push_back(world.time().frameCount());
    // Awaited at the end of frame 1, this resumes at the end of frame 2, not again in the same
    // frame.
    co_await endOfFrame();
    seen.push_back(world.time().frameCount());
  };
  host->startRoutine(r());
  EXPECT_EQ(seen, (std::vector<uint64_t>{0}));
  frames(1);
  EXPECT_EQ(seen, (std::vector<uint64_t>{0, 1, 1}));
  frames(1);
  EXPECT_EQ(seen, (std::vector<uint64_t>{0, 1, 1, 2}));
}

TEST_F(RoutineTest, StoppedAndDeactivatedRoutinesNeverResume) {
  int a = 0, b = 0, c = 0;
  RoutineId ida = host->startRoutine(waitThenMark(0.1, false, a));
  // Same component and same wait as the stopped routine: it shows that stopping by id ends just
  // that one.
  host->startRoutine(waitThenMark(0.1, false, b));
  host->stopRoutine(ida);
  auto* other = world.createObject("Other")->addComponent<Host>();
  other->startRoutine(waitThenMark(0.1, false, c));
  other->gameObject().setActive(false);
  seconds(0.5);
  // Switching the object back on does not revive a routine that its deactivation ended.
  other->gameObject().setActive(true);
  seconds(0.5);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 0);
}

TEST_F(RoutineTest, RoutineThatStopsItsOwnComponentEndsCleanly) {
  int after = 0;
  auto r = [&]() -> Routine {
    co_await wait(0.1);
    host->stopAllRoutines();
    ++after;  // the current step finishes; the routine does not resume again
    co_await wait(0.1);
    ++after;
  };
  host->startRoutine(r());
  seconds(1.0);
  EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, RoutinesEndWithTheirObjectsDestruction) {
  int marks = 0;
  host->startRoutine(waitThenMark(0.2, false, marks));
  world.destroy(&host->gameObject());
  seconds(0.5);
  EXPECT_EQ(marks, 0);
  // The suspended routine is dropped from the world's count, not merely left waiting.
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, DelayedCallRunsOnceAfterItsDelayAndCanBeCancelled) {
  int fired = 0, cancelled = 0;
  host->callLater("Fire", 1.0f, [&] { ++fired; });
  host->callLater("Never", 1.0f, [&] { ++cancelled; });
  EXPECT_TRUE(host->callPending("Fire"));
  host->cancelCall("Never");
  EXPECT_FALSE(host->callPending("Never"));
  seconds(0.9);
  EXPECT_EQ(fired, 0);
  seconds(0.2);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(host->callPending("Fire"));
  seconds(2);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelled, 0);
}

TEST_F(RoutineTest, RepeatedCallKeepsItsRateAndHoldsWhileFrozen) {
  int n = 0;
  // First call after 1 s, then one each second: 3.05 s covers those at 1, 2 and 3.
  host->repeatCall("Tick", 1.0f, 1.0f, [&] { ++n; });
  seconds(3.05);
  EXPECT_EQ(n, 3);
  world.time().setTimeScale(0);
  seconds(5);
  EXPECT_EQ(n, 3);
}

TEST_F(RoutineTest, PostedCallsRunOnTheMainThreadDuringTheNextFrame) {
  int runs = 0;
  world.post([&] { ++runs; });
  EXPECT_EQ(runs, 0);
  frames(1);
  EXPECT_EQ(runs, 1);
}
