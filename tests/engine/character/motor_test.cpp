// The walking character: camera-relative movement, turning, walls, the input source chosen by
// the mobile flag, and the humanoid it is built as.
#include "engine/core/game_object.hpp"
#include "tests/engine/character/character_fixture.hpp"

using namespace character_test;

namespace {

// One row: the key held, the yaw of the view, and the unit vector in world space along which the
// character should then walk.
struct WalkCase {
  const char* name;
  Key key;
  float cameraYaw;
  Vec3 direction;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WalkTest : public CharacterTest, public ::testing::WithParamInterface<WalkCase> {};

}  // namespace

TEST_P(WalkTest, MovesAlongTheCamerasGroundAxesAndTurnsTowardItsMotion) {
  const WalkCase& c = GetParam();
  floor();
  GameObject* view = world.createObject("View");
  // Yaw 90 turns the view's forward from +z to +x and its right from +x to -z. The pitch of 25
  // would shorten or tilt the motion if the motor used the view's forward without flattening it.
  view->transform().setEulerAngles({25, c.cameraYaw, 0});  // tilted down: only its yaw counts
  GameObject* guy = character();
  auto* motor = guy->getComponent<CharacterMotor>();
  // This view replaces whatever the motor would steer by otherwise. It is a bare object with no
  // Camera component, so only its transform matters.
  motor->camera = view;
  // Lets the character settle on the floor before the walk is timed.
  frames(10);
  hold(c.key);
  seconds(2);

  Vec3 p = guy->transform().position();
  Vec3 flat(p.x, 0, p.z);
  // Full speed would cover about 8 m; the bound of 6 allows for getting up to speed.
  EXPECT_GT(glm::dot(flat, c.direction), 6.0f) << "about 4 m/s for 2 s";
  // Taking away the part of the path that lies along the direction leaves the sideways drift,
  // which must be almost nothing.
  EXPECT_LT(glm::length(flat - c.direction * glm::dot(flat, c.direction)), 0.05f) << "and nowhere else";
  EXPECT_NEAR(p.y, kHumanoidGroundClearance, 0.02f) << "on the ground";
  EXPECT_GT(glm::dot(guy->transform().forward(), c.direction), 0.999f);
  EXPECT_NEAR(glm::dot(motor->currentVelocity(), c.direction), motor->moveSpeed, 0.1f);
  EXPECT_TRUE(motor->isGrounded());
  EXPECT_EQ(guy->getComponent<Animator>()->currentState(), "Run");

  letGo(c.key);
  seconds(0.5);
  EXPECT_LT(glm::length(motor->currentVelocity()), 0.05f);
  EXPECT_EQ(guy->getComponent<Animator>()->currentState(), "Idle");
}

// The directions follow from the yaw. At 90, forward is +x and right is -z; at 0, back is -z; at
// 180, the view's right is -x, so its left is +x. The arrow keys and the letter keys are both
// covered.
INSTANTIATE_TEST_SUITE_P(Directions, WalkTest,
                         ::testing::Values(WalkCase{"ForwardWithCameraYawed90", Key::W, 90, {1, 0, 0}},
                                           WalkCase{"RightWithCameraYawed90", Key::D, 90, {0, 0, -1}},
                                           WalkCase{"BackWithCameraAhead", Key::Down, 0, {0, 0, -1}},
                                           WalkCase{"LeftWithCameraTurnedRound", Key::Left, 180, {1, 0, 0}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CharacterTest, WithoutACameraTheWorldAxesSteer) {
  floor();
  GameObject* guy = character({0, 0, 0});
  hold(Key::D);
  seconds(1);
  // With no view to steer by, D means +x in the world. The bound is well below the 4 m of full
  // speed, to allow for the start.
  EXPECT_GT(guy->transform().position().x, 2.5f);
  EXPECT_NEAR(guy->transform().position().z, 0.0f, 0.05f);
}

TEST_F(CharacterTest, AWallStopsIt) {
  floor();
  // One metre thick around x = 3.5, so the near face is at x = 3.
  wall("Wall", {3.5f, 1, 0}, {1, 2, 6});
  GameObject* guy = character();
  GameObject* view = world.createObject("View");
  // Turns forward to +x, so that holding W walks straight into the wall.
  view->transform().setEulerAngles({0, 90, 0});
  guy->getComponent<CharacterMotor>()->camera = view;
  hold(Key::W);
  seconds(3);
  Vec3 p = guy->transform().position();
  EXPECT_GT(p.x, 2.6f) << "it walked up to the wall";
  // The centre stops one radius short of the face: 3 - 0.28 = 2.72, with 0.02 of tolerance.
  EXPECT_LT(p.x, 3.0f - 0.28f + 0.02f) << "and no further than its radius allows";
  EXPECT_NEAR(p.y, kHumanoidGroundClearance, 0.02f);
}

TEST_F(CharacterTest, DisabledInputBringsItToAStopAndAKinematicBodyIsLeftAlone) {
  floor();
  GameObject* guy = character();
  auto* motor = guy->getComponent<CharacterMotor>();
  hold(Key::W);
  seconds(1);
  // W is still held, so the stop comes from the switch and not from a released key.
  motor->inputEnabled = false;
  seconds(0.5);
  EXPECT_LT(glm::length(motor->currentVelocity()), 0.05f);
  EXPECT_EQ(motor->moveInput(), Vec2(0));

  motor->inputEnabled = true;
  auto* rb = guy->getComponent<Rigidbody>();
  // Velocity is cleared before the body turns kinematic, so no leftover motion can be mistaken for
  // the motor's work. Input is on again and W is still down, yet the position must stay exactly
  // equal.
  rb->setVelocity(Vec3(0));
  rb->setKinematic(true);
  Vec3 at = guy->transform().position();
  seconds(1);
  EXPECT_EQ(guy->transform().position(), at);
}

// ---------------------------------------------------------------- the input source

struct SourceCase {
  // One row: the flag, what the stick's two axes are set to, whether W is held as well, and the
  // axes the input should report.
  const char* name;
  bool mobile;
  Vec2 stickValue;
  bool keyW;
  Vec2 expected;
};
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class SourceTest : public CharacterTest, public ::testing::WithParamInterface<SourceCase> {};

// Runs without a floor: it checks the values passed from the input to the motor, not where the
// body goes.
TEST_P(SourceTest, TheMobileFlagChoosesTheStickOrTheKeyboard) {
  const SourceCase& c = GetParam();
  mobile = c.mobile;
  GameObject* guy = character();
  stick(c.stickValue.x, c.stickValue.y);
  if (c.keyW) hold(Key::W);
  frames(2);
  auto* in = guy->getComponent<CharacterInput>();
  EXPECT_NEAR(in->axes().x, c.expected.x, 1e-6f);
  EXPECT_NEAR(in->axes().y, c.expected.y, 1e-6f);
  Vec2 handed = guy->getComponent<CharacterMotor>()->moveInput();
  // The input limits each axis by itself, so a diagonal can be longer than 1; the motor scales it
  // back. (0.5, 1) has length about 1.118 and is handed on as about (0.447, 0.894), while (0.5,
  // -0.25) is shorter than 1 and passes unchanged.
  EXPECT_LT(glm::length(handed - in->axes() / std::max(1.0f, glm::length(in->axes()))), 1e-6f)
      << "the motor keeps the length within 1";

  // The switch sits on the motor but silences the input component too: after one frame its axes
  // read zero although the stick and W have not been released.
  guy->getComponent<CharacterMotor>()->inputEnabled = false;
  frames(1);
  EXPECT_EQ(in->axes(), Vec2(0)) << "no gameplay input, no axes";
}

// With the flag set, keys and stick are summed and then limited axis by axis: 0.6 + 1 becomes 1,
// while (0.5, 1) is kept as it is. Without the flag the stick counts for nothing.
INSTANTIATE_TEST_SUITE_P(Sources, SourceTest,
                         ::testing::Values(SourceCase{"DesktopIgnoresTheStick", false, {0.3f, 0.8f}, false, {0, 0}},
                                           SourceCase{"DesktopReadsTheKeys", false, {0, 0}, true, {0, 1}},
                                           SourceCase{
                                               "MobileReadsTheStick", true, {0.5f, -0.25f}, false, {0.5f, -0.25f}},
                                           SourceCase{"MobileAddsTheKeysToTheStick", true, {0.5f, 0}, true, {0.5f, 1}},
                                           SourceCase{"SumsStayWithinOne", true, {0, 0.6f}, true, {0, 1}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CharacterTest, TheMobileModeIsSetFromTheFlagWhenTheInputWakes) {
  GameObject* ui = world.createObject("Joystick");
  // Both passes share one stick object, so the second pass has to switch off what the first left
  // on.
  for (bool flag : {true, false}) {
    mobile = flag;
    world.beginBuild();
    GameObject* guy = buildHumanoid(world, HumanoidLook{});
    auto* in = guy->getComponent<CharacterInput>();
    // Must be set before endBuild: the mode is taken from the flag at wake, and a later assignment
    // would come too late.
    in->mobileControls = [this] { return mobile; };
    in->mobileUi = ui;
    world.endBuild();
    EXPECT_EQ(in->mobileInputMode(), flag);
    EXPECT_EQ(ui->switchedOn(), flag) << "the on-screen stick shows only in mobile mode";
    mobile = !flag;
    frames(2);
    EXPECT_EQ(in->mobileInputMode(), flag) << "the mode is set once, when the input wakes";
    // The frame after destroy lets the removal take effect, so the next pass starts without this
    // character.
    world.destroy(guy);
    frames(1);
  }
}

// ---------------------------------------------------------------- the humanoid

TEST_F(CharacterTest, HumanoidStandsOnItsStartMarkerWithEveryJointAndState) {
  floor();
  GameObject* guy = character({2, 0, -3});
  auto* anim = guy->getComponent<Animator>();
  for (const char* bone : humanoidBones()) EXPECT_NE(anim->bone(bone), nullptr) << bone;
  for (const char* state : {"Idle", "Run", "Die"}) EXPECT_TRUE(anim->hasState(state)) << state;
  EXPECT_EQ(anim->currentState(), "Idle");
  Transform* sole = guy->transform().find("Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot/LeftFootShape");
  ASSERT_NE(sole, nullptr);
  auto* soleShape = sole->gameObject().getComponent<MeshRenderer>();
  // Measured before any simulation, with the pivot still at y = 0: the sole hangs one clearance
  // below it. Once the body has settled, the pivot has risen by that amount and the sole is at 0.
  EXPECT_NEAR(soleShape->worldBounds().min.y, -kHumanoidGroundClearance, 0.002f) << "the pivot is in the feet";

  seconds(1);
  Vec3 p = guy->transform().position();
  EXPECT_NEAR(p.x, 2, 0.01f);
  EXPECT_NEAR(p.z, -3, 0.01f);
  EXPECT_NEAR(soleShape->worldBounds().min.y, 0, 0.01f) << "standing on the floor";

  // The idle pose is the reference. The largest angle over 40 frames is kept because a single
  // frame could catch the leg passing through that pose.
  Quat restLeg = anim->bone("LeftUpperLeg")->localRotation();
  float widest = 0;
  hold(Key::W);
  for (int i = 0; i < 40; ++i) {
    frames(1);
    widest = std::max(widest, angleBetween(anim->bone("LeftUpperLeg")->localRotation(), restLeg));
  }
  EXPECT_GT(widest, 25.0f) << "the legs swing while it runs";
}

TEST_F(CharacterTest, AForwardRayFromThePivotFindsWhatStandsOnTheFloorAhead) {
  // Probes from the character's position (its feet) must see objects standing on the floor.
  floor();
  wall("Station", {0, 0.5f, 3}, {2, 1, 1});
  GameObject* guy = character();
  seconds(1);
  RaycastHit hit;
  // The ray starts inside the character, just above the floor, and the block's near face is 2.5 m
  // ahead. Neither the body nor the floor may be reported in its place.
  ASSERT_TRUE(Physics::of(world).raycast(guy->transform().position(), guy->transform().forward(), 4, hit));
  EXPECT_EQ(hit.gameObject->name(), "Station");
}

TEST_F(CharacterTest, HumanoidHandsAndFeetReachTheirGoals) {
  floor();
  GameObject* guy = character();
  auto* anim = guy->getComponent<Animator>();
  seconds(0.5);
  // World positions, close to a character that stands at the origin facing +z.
  const std::pair<IKGoal, Vec3> goals[] = {{IKGoal::LeftHand, {-0.2f, 1.3f, 0.4f}},
                                           {IKGoal::RightHand, {0.3f, 1.1f, 0.3f}},
                                           {IKGoal::LeftFoot, {-0.1f, 0.35f, 0.25f}},
                                           {IKGoal::RightFoot, {0.12f, 0.08f, -0.1f}}};
  for (auto& [goal, at] : goals) {
    anim->setIKPositionWeight(goal, 1);
    anim->setIKPosition(goal, at);
  }
  frames(1);
  // Indexed by the numeric value of IKGoal, so the order here has to match that enum, not the
  // order of the goals above.
  const char* ends[] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};
  for (auto& [goal, at] : goals)
    EXPECT_LT(glm::length(anim->bone(ends[int(goal)])->position() - at), 2e-3f) << ends[int(goal)];
  EXPECT_GT(anim->bone("LeftLowerLeg")->position().z, 0.1f) << "a raised knee bends forward";
}
