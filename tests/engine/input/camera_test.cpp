// Cameras: the screen and world conversions pointer input and drags rely on, and which camera
// is the main one.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::kFrame;
using testing_support::WorldTest;

namespace {

class CameraTest : public WorldTest {
 protected:
  Camera* camera(std::string name, Vec3 pos, Vec3 euler, bool isMain = true) {
    GameObject* o = world.createObject(std::move(name));
    o->transform().setPosition(pos);
    o->transform().setEulerAngles(euler);
    auto* cam = o->addComponent<Camera>();
    cam->isMain = isMain;
    return cam;
  }
};

}  // namespace

// A world point is a float: close to the camera one step of it covers a few 1e-4 pixels, so the
// pixels of the screen round trip are held to 1e-3, its depth and the world round trip to 1e-4.
TEST_F(CameraTest, ScreenToWorldThenWorldToScreenIsTheIdentity) {
  // The forge camera's kind of pose: tilted down, turned round, off the origin.
  Camera* cam = camera("Forge", {0, 1.05f, -0.45f}, {54, 180, 0});
  cam->fieldOfView = 45;
  const Vec2 pixels[] = {{0, 0}, {540, 960}, {1080, 1920}, {1, 1919}, {1079.5f, 3.25f}, {333.3f, 1500.7f}};
  const float depths[] = {0.3f, 1.0f, 2.5f, 10.0f, 50.0f};
  for (int size = 0; size < 2; ++size) {
    if (size == 1) world.screen() = {1920, 1080};  // a landscape window too
    for (Vec2 p : pixels)
      for (float z : depths) {
        Vec3 s(p, z);
        Vec3 w = cam->screenToWorldPoint(s);
        Vec3 back = cam->worldToScreenPoint(w);
        EXPECT_NEAR(back.x, s.x, 1e-3f) << p.x << "," << p.y << " z " << z;
        EXPECT_NEAR(back.y, s.y, 1e-3f) << p.x << "," << p.y << " z " << z;
        EXPECT_NEAR(back.z, s.z, 1e-4f * std::max(1.0f, s.z)) << p.x << "," << p.y << " z " << z;
        EXPECT_TRUE(nearlyEqual(cam->screenToWorldPoint(back), w, 1e-4f)) << p.x << "," << p.y << " z " << z;
      }
  }
}

TEST_F(CameraTest, ScreenAxesFollowTheCamera) {
  Camera* cam = camera("Main", {0, 0, -10}, {0, 0, 0});
  Vec3 centre = cam->worldToScreenPoint({0, 0, 0});
  EXPECT_TRUE(nearlyEqual(centre, Vec3(540, 960, 10), 1e-3f));
  EXPECT_GT(cam->worldToScreenPoint({1, 0, 0}).x, 540);  // +x is right
  EXPECT_GT(cam->worldToScreenPoint({0, 1, 0}).y, 960);  // +y is up
  // At depth d the screen height spans 2 d tan(fov / 2) world units.
  Vec3 top = cam->screenToWorldPoint({540, 1920, 10});
  EXPECT_NEAR(top.y, 10 * std::tan(30 * kDeg2Rad), 1e-4f);
  Vec3 right = cam->screenToWorldPoint({1080, 960, 10});
  EXPECT_NEAR(right.x, 10 * std::tan(30 * kDeg2Rad) * 1080.0f / 1920.0f, 1e-4f);

  // Turned to face -z, world +x appears on the left.
  cam->transform().setEulerAngles({0, 180, 0});
  cam->transform().setPosition({0, 0, 10});
  EXPECT_LT(cam->worldToScreenPoint({1, 0, 0}).x, 540);
}

TEST_F(CameraTest, MatricesAgreeWithThePointConversions) {
  Camera* cam = camera("Main", {2, 3, -4}, {20, 35, 10});
  Mat4 clip = cam->projectionMatrix() * cam->viewMatrix();
  for (Vec3 w : {Vec3(0, 0, 0), Vec3(3, 2, 1), Vec3(-1, 4, 6)}) {
    Vec4 c = clip * Vec4(w, 1);
    Vec3 ndc = Vec3(c) / c.w;
    Vec3 s = cam->worldToScreenPoint(w);
    EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 1080, s.x, 1e-2f);
    EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 1920, s.y, 1e-2f);
    EXPECT_NEAR(c.w, s.z, 1e-4f);  // clip w is the depth in front of the camera
  }
  // Depth runs from -1 at the near plane to +1 at the far plane.
  Vec3 nearPt = cam->screenToWorldPoint({100, 200, cam->nearClip});
  Vec4 c = clip * Vec4(nearPt, 1);
  EXPECT_NEAR(c.z / c.w, -1.0f, 1e-3f);
}

TEST_F(CameraTest, RayThroughAPixelStartsOnTheNearPlane) {
  Camera* cam = camera("Main", {1, 2, -3}, {15, -30, 0});
  Ray r = cam->screenPointToRay({200, 1500, 0});
  EXPECT_NEAR(glm::length(r.direction), 1.0f, 1e-5f);
  EXPECT_NEAR(cam->worldToScreenPoint(r.origin).z, cam->nearClip, 1e-4f);
  for (float d : {1.0f, 7.0f}) {
    Vec3 onRay = cam->screenToWorldPoint({200, 1500, d});
    Vec3 toPoint = glm::normalize(onRay - r.origin);
    EXPECT_TRUE(nearlyEqual(toPoint, r.direction, 1e-4f));
  }
  Ray centre = cam->screenPointToRay({540, 960, 0});
  EXPECT_TRUE(nearlyEqual(centre.direction, cam->transform().forward(), 1e-5f));
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraMarkedMain) {
  EXPECT_EQ(Camera::main(world), nullptr);
  Camera* side = camera("Side", {}, {}, false);
  EXPECT_EQ(Camera::main(world), nullptr);
  Camera* a = camera("A", {}, {});
  Camera* b = camera("B", {}, {});
  EXPECT_EQ(Camera::main(world), a);
  a->setEnabled(false);
  EXPECT_EQ(Camera::main(world), b);
  b->gameObject().setActive(false);
  EXPECT_EQ(Camera::main(world), nullptr);
  a->setEnabled(true);
  EXPECT_EQ(Camera::main(world), a);
  EXPECT_EQ(Camera::allCameras(world), (std::vector<Camera*>{side, a}));
  // A camera of another world is never this world's main camera.
  {
    World other;
    other.createObject("Other")->addComponent<Camera>()->isMain = true;
    EXPECT_EQ(Camera::main(world), a);
  }
  world.makeCurrent();
  world.destroy(&a->gameObject());
  world.frame(kFrame);
  EXPECT_EQ(Camera::main(world), nullptr);
}
