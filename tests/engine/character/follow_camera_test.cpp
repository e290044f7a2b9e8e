// The follow camera: behind the character, orbiting by the look axes while the mobile flag is
// true, pitch kept within its limits, and never behind a wall.
#include "engine/core/game_object.hpp"
#include "tests/engine/character/character_fixture.hpp"

using namespace character_test;

namespace {

class FollowCameraTest : public CharacterTest {
 protected:
  GameObject* guy = nullptr;
  GameObject* cam = nullptr;
  FollowCamera* follow = nullptr;

  // The character is built first because the camera is built around it. The flag is wired before
  // endBuild, so it is in place when the camera's components wake, and the closing frame lets the
  // camera settle before a test measures it.
  void build(Vec3 at = Vec3(0)) {
    floor();
    guy = character(at);
    world.beginBuild();
    cam = buildFollowCamera(world, guy);
    follow = cam->getComponent<FollowCamera>();
    follow->mobileControls = [this] { return mobile; };
    world.endBuild();
    frames(1);
  }

  // Where the camera stands relative to the point it looks at.
  [[nodiscard]] Vec3 offset() const { return cam->transform().position() - follow->pivot(); }
  // Heading of the view in degrees: 0 along +z, 90 along +x. atan2 gives -180..180 while the
  // camera's own yaw wraps at 360, so the two are compared through deltaAngle, for which -90 and
  // 270 are the same heading.
  [[nodiscard]] float yawOfView() const {
    Vec3 f = cam->transform().forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
  }
};

}  // namespace

TEST_F(FollowCameraTest, StartsBehindTheCharacterLookingAtIt) {
  build();
  EXPECT_NEAR(glm::length(offset()), follow->distance, 1e-3f);
  EXPECT_LT(offset().z, -3.0f) << "behind a character that faces +z";
  EXPECT_GT(offset().y, 0.5f) << "and above it";
  Vec3 toPivot = glm::normalize(-offset());
  EXPECT_GT(glm::dot(cam->transform().forward(), toPivot), 0.9999f);
  EXPECT_EQ(Camera::main(world), cam->getComponent<Camera>());
  EXPECT_EQ(guy->getComponent<CharacterMotor>()->camera.get(), cam) << "the character steers by this camera";
}

TEST_F(FollowCameraTest, CameraXOrbitsOnlyWhileTheMobileFlagIsTrue) {
  mobile = true;
  build();
  float before = follow->yaw;
  input().setVirtualAxis("Camera X", 1);
  frames(10);
  // An axis held at 1 adds sensitivityX degrees in each of the ten frames, with no factor for
  // frame time; repeat wraps the sum at 360.
  EXPECT_NEAR(follow->yaw, repeat(before + 10 * follow->sensitivityX, 360), 1e-3f);
  EXPECT_NEAR(deltaAngle(yawOfView(), follow->yaw), 0, 0.01f);
  EXPECT_NEAR(glm::length(offset()), follow->distance, 0.01f) << "it orbits at its distance";

  mobile = false;
  // Camera X still stands at 1 here, so it is the flag alone that stops the yaw.
  float held = follow->yaw;
  frames(10);
  EXPECT_EQ(follow->yaw, held) << "without the flag the look axes are not read";

  mobile = true;
  input().setVirtualAxis("Camera X", 0);
  // Negative look input raises the pitch. The value is large enough to overshoot within three
  // frames, so the pitch must land exactly on the limit.
  input().setVirtualAxis("Camera Y", -50);
  frames(3);
  EXPECT_EQ(follow->pitch, follow->maxPitch);
  input().setVirtualAxis("Camera Y", 50);
  frames(3);
  EXPECT_EQ(follow->pitch, follow->minPitch);
}

TEST_F(FollowCameraTest, FollowsTheWalkingCharacter) {
  build();
  hold(Key::W);
  seconds(2);
  letGo(Key::W);
  seconds(1);
  EXPECT_GT(guy->transform().position().z, 5.0f);
  EXPECT_NEAR(glm::length(offset()), follow->distance, 0.01f) << "caught up once the character stopped";
}

TEST_F(FollowCameraTest, AWallBehindPullsTheCameraInFrontOfIt) {
  build();
  wall("Backdrop", {0, 1.5f, -2.5f}, {6, 3, 0.5f});  // face toward the character at z = -2.25
  frames(2);
  EXPECT_GT(cam->transform().position().z, -2.25f) << "the camera stays on the character's side";
  EXPECT_LT(glm::length(offset()), follow->distance - 1.0f);
  EXPECT_GT(glm::length(offset()), 1.0f);
}
