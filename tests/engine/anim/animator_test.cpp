// Animator: keyframed and procedural states, rest poses, bool transitions, events, cross-fades
// and the clocks it runs on.
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;

namespace {

// Counts calls of its "Ping" operation.
class Pinged : public Component {
 public:
  int pings = 0;
  void Ping() { ++pings; }
  const OperationTable* operations() const override {
    // The table is a function-local static, so it is built on the first call and shared by every
    // Pinged; the returned pointer stays valid after the call.
    static const OperationTable table = OperationTable::of<Pinged>().add("Ping", &Pinged::Ping);
    return &table;
  }
};

// Builds a state with one rotation track of two keys, no turn at 0 and `degrees` about Y at
// `length`, so the expected yaw is degrees * t / length. With 80 degrees over 1 s, the arm should
// stand at 40 after half a second.
AnimState turnY(std::string name, std::string bone, float degrees, float length, bool loop) {
  AnimState s;
  s.name = std::move(name);
  s.length = length;
  s.loop = loop;
  s.tracks.push_back({std::move(bone), AnimChannel::Rotation, {{0, Vec3(0)}, {length, Vec3(0, degrees, 0)}}});
  return s;
}

// Turns the forward vector by the local rotation and measures its angle in the XZ plane. The
// result lies between -180 and 180, so a turn past half a circle comes back with the other sign,
// and a roll about the forward axis does not show at all.
float yawOf(const Transform& t) {
  Vec3 f = t.localRotation() * kForward;
  return std::atan2(f.x, f.z) * kRad2Deg;
}

// Gives each test a small rig with an animator on its root. Arm is a direct child and is addressed
// as "Arm", while Leg sits one level deeper and needs the path "Hip/Leg". Free is a child that no
// state writes to.
class AnimatorTest : public testing_support::WorldTest {
 protected:
  GameObject* rig = nullptr;
  GameObject* arm = nullptr;
  GameObject* leg = nullptr;
  GameObject* free = nullptr;
  Animator* anim = nullptr;

  void SetUp() override {
    rig = world.createObject("Rig");
    arm = world.createObject("Arm", &rig->transform());
    // An offset other than zero lets a test tell a return to the rest pose from a reset to the
    // origin. It is set before the animator is added, so it already holds when the rest pose is
    // taken.
    arm->transform().setLocalPosition({0.3f, 1.4f, 0});
    GameObject* hip = world.createObject("Hip", &rig->transform());
    leg = world.createObject("Leg", &hip->transform());
    leg->transform().setLocalPosition({0.1f, -0.1f, 0});
    free = world.createObject("Free", &rig->transform());
    anim = rig->addComponent<Animator>();
  }
};

}  // namespace

// One row of the clip test: how long to run, and what the animator must report then. `normalized`
// counts whole passes for a loop, so it may exceed 1.
struct ClipCase {
  const char* name;
  bool loop;
  double seconds;
  float yaw;
  float normalized;
  bool finished;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClipCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClipTest : public AnimatorTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClipTest, KeyframesPoseTheBoneOverTheStatesLength) {
  const ClipCase& c = GetParam();
  // No play() follows: the first state added becomes the current one by itself.
  anim->addState(turnY("Swing", "Arm", 80, 1.0f, c.loop));
  seconds(c.seconds);
  EXPECT_EQ(anim->currentState(), "Swing");
  EXPECT_NEAR(yawOf(arm->transform()), c.yaw, 0.3f);
  EXPECT_NEAR(anim->normalizedTime(), c.normalized, 1e-3f);
  EXPECT_EQ(anim->isFinished(), c.finished);
}

INSTANTIATE_TEST_SUITE_P(Passes, ClipTest,
                         ::testing::Values(ClipCase{"HalfWay", true, 0.5, 40, 0.5f, false},
                                           ClipCase{"LoopWrapsAndCountsPasses", true, 1.25, 20, 1.25f, false},
                                           ClipCase{"OneShotHoldsItsLastPose", false, 1.25, 80, 1.0f, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AnimatorTest, ChannelsAStateStopsWritingReturnToRestAndUnanimatedBonesAreLeftAlone) {
  AnimState armUp;
  armUp.name = "ArmUp";
  armUp.pose = [](AnimPose& p) {
    p.rotate("Arm", Vec3(0, 0, 60));
    // The offset adds to the rest position instead of replacing it: 1.4 + 0.1 gives the height of
    // 1.5 expected below.
    p.offset("Arm", Vec3(0, 0.1f, 0));
  };
  AnimState legOut;
  legOut.name = "LegOut";
  legOut.pose = [](AnimPose& p) { p.rotate("Hip/Leg", Vec3(-30, 0, 0)); };
  anim->addState(armUp);
  anim->addState(legOut);

  free->transform().setLocalEulerAngles({0, 45, 0});
  frames(3);
  EXPECT_NEAR(arm->transform().localPosition().y, 1.5f, 1e-5f);
  EXPECT_TRUE(sameRotation(arm->transform().localRotation(), eulerToQuat({0, 0, 60})));

  // LegOut never mentions the arm, so one frame in the new state must undo both the arm's rotation
  // and its offset.
  ASSERT_TRUE(anim->play("LegOut"));
  frames(1);
  EXPECT_EQ(arm->transform().localPosition(), Vec3(0.3f, 1.4f, 0)) << "the arm is back at rest";
  EXPECT_TRUE(sameRotation(arm->transform().localRotation(), identityQuat()));
  EXPECT_TRUE(sameRotation(leg->transform().localRotation(), eulerToQuat({-30, 0, 0})));
  EXPECT_TRUE(sameRotation(free->transform().localRotation(), eulerToQuat({0, 45, 0})))
      << "a bone no state writes keeps what code did to it";
  // An unknown name is refused with false, and the current state is left running.
  EXPECT_FALSE(anim->play("Missing"));
  EXPECT_EQ(anim->currentState(), "LegOut");
}

// Bones are remembered in the order a pose asks for them; a pose whose order changes from frame
// to frame, asks for a bone that is missing, or finds a bone replaced still poses the right ones.
TEST_F(AnimatorTest, PosesFindTheirBonesWhateverOrderTheyAskIn) {
  int frame = 0;
  AnimState s;
  s.name = "Shuffle";
  // The pose reads the loop counter by reference, so each frames(1) below poses with the value the
  // loop holds at that moment.
  s.pose = [&frame](AnimPose& p) {
    // The angle changes on each step, running from 0 to 60 and starting again at frame 7, so a
    // pose left over from the step before cannot pass for the current one.
    float a = float(frame % 7) * 10;
    if (frame % 2) {
      p.rotate("Arm", Vec3(0, a, 0));
      // The missing bone is asked for between two real ones, so skipping it must not shift the
      // leg's request onto another bone.
      p.rotate("Nowhere", Vec3(0, 1, 0));
      p.rotate("Hip/Leg", Vec3(0, -a, 0));
    } else {
      p.rotate("Hip/Leg", Vec3(0, -a, 0));
      p.rotate("Arm", Vec3(0, a, 0));
    }
  };
  anim->addState(std::move(s));
  for (frame = 0; frame < 12; ++frame) {
    if (frame == 6) {  // the arm is rebuilt under the same name
      world.destroy(arm);
      // This frame runs while no Arm exists, so the pose asks for a bone that has just gone before
      // its replacement appears.
      frames(1);
      // The fixture's pointer must be replaced too, since the checks below read the arm through it
      // and the old object has been destroyed.
      arm = world.createObject("Arm", &rig->transform());
    }
    frames(1);
    float a = float(frame % 7) * 10;
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_NEAR(yawOf(arm->transform()), a, 1e-3f);
    EXPECT_NEAR(yawOf(leg->transform()), -a, 1e-3f);
  }
}

TEST_F(AnimatorTest, BoolParametersSwitchStatesOnlyFromTheStatesTheyLeave) {
  for (const char* n : {"Idle", "Run", "Die"}) {
    AnimState s;
    s.name = n;
    anim->addState(s);
  }
  anim->addTransition({"Idle", "Moving", true, "Run", 0});
  anim->addTransition({"Run", "Moving", false, "Idle", 0});
  // An empty source name lets the transition start from whichever state is current.
  anim->addTransition({"", "Dead", true, "Die", 0});
  // Naming a bool in a transition is enough to make it known; setBool has not been called yet.
  EXPECT_TRUE(anim->hasParameter("Moving"));
  EXPECT_FALSE(anim->getBool("Shoot")) << "an unknown bool reads false";

  frames(2);
  EXPECT_EQ(anim->currentState(), "Idle");
  anim->setBool("Moving", true);
  frames(1);
  EXPECT_EQ(anim->currentState(), "Run");
  anim->setBool("Moving", false);
  frames(1);
  EXPECT_EQ(anim->currentState(), "Idle");
  anim->setBool("Moving", true);
  anim->setBool("Dead", true);
  // Two frames allow for either route: straight from Idle to Die, or through Run first, as both
  // bools are now true.
  frames(2);
  EXPECT_EQ(anim->currentState(), "Die");
  // Moving going false would lead from Run to Idle, but that transition does not apply in Die.
  anim->setBool("Moving", false);
  frames(2);
  EXPECT_EQ(anim->currentState(), "Die") << "nothing leads out of a state no transition starts from";

  // A bare parameter with no transition is just kept.
  anim->setBool("Shoot", true);
  EXPECT_TRUE(anim->getBool("Shoot"));
}

TEST_F(AnimatorTest, OneShotStateMovesOnToItsNextState) {
  AnimState turn = turnY("Turn", "Arm", 90, 0.5f, false);
  turn.next = "Rest";
  anim->addState(turn);
  AnimState rest;
  rest.name = "Rest";
  anim->addState(rest);
  seconds(0.4);
  EXPECT_EQ(anim->currentState(), "Turn");
  // The total is now 0.6 s, past the turn's 0.5 s. Rest has no tracks, so the arm also goes back
  // to its unrotated rest pose.
  seconds(0.2);
  EXPECT_EQ(anim->currentState(), "Rest");
  EXPECT_TRUE(sameRotation(arm->transform().localRotation(), identityQuat()));
}

TEST_F(AnimatorTest, EventsRunTheNamedOperationOncePerPass) {
  auto* looped = rig->addComponent<Pinged>();
  AnimState s = turnY("Loop", "Arm", 10, 1.0f, true);
  s.events.push_back({0.5f, "Ping"});
  anim->addState(s);
  // The event sits at 0.5 s of a 1 s loop, so 2.6 s passes it at 0.5, 1.5 and 2.5.
  seconds(2.6);
  EXPECT_EQ(looped->pings, 3);

  // A one-shot fires its events once, the one at its very end included.
  AnimState once = turnY("Once", "Arm", 10, 0.5f, false);
  once.events.push_back({0.0f, "Ping"});
  once.events.push_back({0.5f, "Ping"});
  anim->addState(once);
  // Clears the loop's three calls so that only those of the one-shot are counted.
  looped->pings = 0;
  anim->play("Once");
  // Four times the state's length: holding the last pose must not fire the end event again.
  seconds(2);
  EXPECT_EQ(looped->pings, 2);
}

TEST_F(AnimatorTest, CrossFadeBlendsFromThePoseItLeaves) {
  AnimState still;
  still.name = "Still";
  // Writes the rotation even though it is zero, so both states drive the same channel and the fade
  // has a pose on each side.
  still.pose = [](AnimPose& p) { p.rotate("Arm", Vec3(0, 0, 0)); };
  anim->addState(still);
  AnimState turned;
  turned.name = "Turned";
  turned.pose = [](AnimPose& p) { p.rotate("Arm", Vec3(0, 90, 0)); };
  anim->addState(turned);
  frames(2);
  anim->crossFade("Turned", 0.5f);
  EXPECT_TRUE(anim->isInTransition());
  seconds(0.25);
  float mid = yawOf(arm->transform());
  // Halfway through the fade an even blend would give 45 degrees; the wide bounds only require a
  // pose clearly between the two.
  EXPECT_GT(mid, 20);
  EXPECT_LT(mid, 70);
  // Brings the total to 0.55 s, just past the 0.5 s fade.
  seconds(0.3);
  EXPECT_FALSE(anim->isInTransition());
  EXPECT_NEAR(yawOf(arm->transform()), 90, 0.01f);
}

TEST_F(AnimatorTest, GameTimeAnimatorsStandStillAtTimeScaleZeroRealTimeOnesDoNot) {
  anim->addState(turnY("Swing", "Arm", 80, 2.0f, true));
  GameObject* page = world.createObject("Page");
  GameObject* leaf = world.createObject("Leaf", &page->transform());
  auto* pageAnim = page->addComponent<Animator>();
  pageAnim->updateMode = AnimatorUpdateMode::RealTime;
  // The page turns 90 degrees a second, so it goes from about 45 to 90 during the frozen half
  // second, more than the 30 asked for and well short of 180, where yawOf changes sign.
  pageAnim->addState(turnY("PageRight", "Leaf", 180, 2.0f, false));
  seconds(0.5);
  float armYaw = yawOf(arm->transform());
  float leafYaw = yawOf(leaf->transform());
  float t = anim->normalizedTime();

  world.time().setTimeScale(0);
  seconds(0.5);
  // Compared exactly, because a time scale of zero must add no time at all.
  EXPECT_EQ(anim->normalizedTime(), t);
  EXPECT_EQ(yawOf(arm->transform()), armYaw);
  EXPECT_GT(yawOf(leaf->transform()), leafYaw + 30) << "a real-time animator plays on while the game is frozen";
}

TEST_F(AnimatorTest, DisabledAnimatorNeitherAdvancesNorPoses) {
  anim->addState(turnY("Swing", "Arm", 80, 1.0f, true));
  seconds(0.25);
  float yaw = yawOf(arm->transform());
  anim->setEnabled(false);
  seconds(0.25);
  EXPECT_EQ(yawOf(arm->transform()), yaw);
  EXPECT_NEAR(anim->normalizedTime(), 0.25f, 1e-3f);
  anim->setEnabled(true);
  seconds(0.25);
  // 0.25 s before and 0.25 s after the disabled stretch make 0.5: time spent disabled is lost, not
  // caught up.
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-3f);
}

TEST_F(AnimatorTest, OneThatRunsOnlyWhenDrawnWaitsForAPictureAndThenCatchesUp) {
  AnimState swing = turnY("Swing", "Arm", 90, 1, false);
  swing.events.push_back({0.25f, "Ping"});
  swing.next = "Back";
  anim->addState(turnY("Still", "Arm", 0, 1, true));
  anim->addState(std::move(swing));
  anim->addState(turnY("Back", "Arm", -90, 1, false));
  anim->addTransition({"Still", "Go", true, "Swing", 0});
  anim->onlyWhenDrawn = true;
  auto* pings = rig->addComponent<Pinged>();
  frames(1);
  // Draws once in Still, so that the waiting time measured below starts from here.
  world.prepareDrawing();
  anim->setBool("Go", true);
  seconds(0.5);
  EXPECT_EQ(anim->currentState(), "Still") << "the frames leave it alone";
  EXPECT_EQ(pings->pings, 0);
  // While nothing is drawn, the time is only added up; the bool set above is not acted on yet.
  EXPECT_NEAR(anim->waiting(), 0.5f, 0.02f);
  EXPECT_NEAR(yawOf(arm->transform()), 0, 1e-4f);

  world.prepareDrawing();
  EXPECT_EQ(anim->currentState(), "Swing");
  // The transition is taken before the saved time is spent, so all of the 0.5 s goes to Swing.
  // That passes its event at 0.25 s and gives 0.5 * 90 = 45 degrees.
  EXPECT_NEAR(anim->stateTime(), 0.5f, 0.02f) << "the time that went by, run at once";
  EXPECT_EQ(pings->pings, 1) << "with its events";
  EXPECT_NEAR(yawOf(arm->transform()), 45, 1.5f) << "posed for the picture";
  EXPECT_EQ(anim->waiting(), 0);
  // Drawn every frame, it runs as any other.
  for (int i = 0; i < 15; ++i) {
    // Fifteen frames of a sixtieth add 0.25 s: 0.75 * 90 = 67.5 degrees.
    frames(1);
    world.prepareDrawing();
  }
  EXPECT_NEAR(yawOf(arm->transform()), 67.5f, 1.5f);
  seconds(1.5);
  world.prepareDrawing();
  frames(1);
  // The picture after the long wait runs Swing past its end, and this second one must find Back
  // current.
  world.prepareDrawing();
  EXPECT_EQ(anim->currentState(), "Back") << "a finished state moves on at the next picture";
  seconds(1.2);
  world.prepareDrawing();
  EXPECT_NEAR(yawOf(arm->transform()), -90, 1.5f);
}
