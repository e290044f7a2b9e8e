// Facing and timed-lifetime components.
#include <gtest/gtest.h>

#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui.hpp"
#include "game/fx/facing.hpp"
#include "game/fx/lifetime.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"
#include "game/state/game_manager.hpp"
#include "tests/support/test_support.hpp"

namespace {

class FacingTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    // The process-wide instances outlive a test's world, so they are reset here; otherwise one
    // test's state could reach the next.
    ef::processInstances().reset();
    world.makeCurrent();
  }
  ef::Camera* camera(const char* name, ef::Vec3 pos, ef::Vec3 euler, bool main) {
    ef::GameObject* g = world.createObject(name);
    g->transform().setPosition(pos);
    g->transform().setEulerAngles(euler);
    auto* c = g->addComponent<ef::Camera>();
    c->isMain = main;
    return c;
  }
  static bool facesAlong(const ef::Transform& t, const ef::Vec3& dir) {
    // A dot product above 0.9999 means within about 0.8 degrees. The direction is normalized here,
    // so callers can pass an offset of any length but zero.
    return glm::dot(t.forward(), glm::normalize(dir)) > 0.9999f;
  }
};

// ---------------------------------------------------------------- BillboardBar

TEST_F(FacingTest, BillboardTurnsToItsCameraAndSwitchesToTheMainCameraWhenItsOwnGoes) {
  // The player's camera (not marked main) and the scene's main camera look different ways.
  ef::Camera* follow = camera("FollowCamera", {0, 2, -5}, {20, 30, 0}, false);
  ef::Camera* main = camera("ForgeCamera", {0, 3, 3}, {60, 180, 0}, true);
  auto* gc = world.createObject("Game_Controller")->addComponent<Game_Controller>();
  // The follow camera is not marked main, so the bar's choice of it below shows that the
  // controller's camera is preferred while the main one is also there.
  gc->mainCamera = &follow->gameObject();
  ef::Canvas* canvas = ef::uiCreateCanvas(world, "Bar", ef::CanvasSpace::World);
  auto* bar = canvas->gameObject().addComponent<BillboardBar>();
  frames(1);
  EXPECT_EQ(bar->m_Camera.get(), follow);
  EXPECT_EQ(canvas->worldCamera.get(), follow);
  // The bar takes the camera's own forward direction rather than pointing at the camera, so its
  // position plays no part.
  EXPECT_TRUE(facesAlong(bar->transform(), follow->transform().forward()));
  EXPECT_TRUE(glm::dot(bar->transform().up(), follow->transform().up()) > 0.9999f) << "the camera's up as up";

  follow->gameObject().setActive(false);
  frames(1);
  EXPECT_EQ(bar->m_Camera.get(), main) << "the next update takes the main camera";
  EXPECT_EQ(canvas->worldCamera.get(), main);
  EXPECT_TRUE(facesAlong(bar->transform(), follow->transform().forward())) << "no turn in that update";
  frames(1);
  EXPECT_TRUE(facesAlong(bar->transform(), main->transform().forward())) << "facing it from the update after";
}

TEST_F(FacingTest, BillboardWithoutAnyCameraWaitsForOne) {
  ef::Canvas* canvas = ef::uiCreateCanvas(world, "Bar", ef::CanvasSpace::World);
  auto* bar = canvas->gameObject().addComponent<BillboardBar>();
  frames(2);
  EXPECT_EQ(bar->m_Camera.get(), nullptr);
  ef::Camera* main = camera("Camera", {0, 0, -3}, {0, 45, 0}, true);
  // One update takes the camera and the one after turns the bar, hence two frames.
  frames(2);
  EXPECT_EQ(bar->m_Camera.get(), main);
  EXPECT_TRUE(facesAlong(bar->transform(), main->transform().forward()));
}

// ---------------------------------------------------------------- Look_At and ArrowLookAt

TEST_F(FacingTest, LookAtWithoutSpeedOnlyTurnsToItsTarget) {
  ef::GameObject* target = world.createObject("Target");
  target->transform().setPosition({3, 1, 4});
  ef::GameObject* g = world.createObject("Watcher");
  auto* look = g->addComponent<Look_At>();
  look->target = target;
  frames(30);
  EXPECT_TRUE(ef::nearlyEqual(g->transform().position(), ef::Vec3(0)));
  EXPECT_TRUE(facesAlong(g->transform(), ef::Vec3(3, 1, 4)));
}

TEST_F(FacingTest, LookAtWithSpeedCirclesItsTargetWhileFacingIt) {
  ef::GameObject* target = world.createObject("Target");
  ef::GameObject* g = world.createObject("Orbiter");
  g->transform().setPosition({0, 0, -4});
  auto* look = g->addComponent<Look_At>();
  look->target = target;
  look->speed = 2;
  frames(90);  // 1.5 s at 2 units a second: about 3 units of arc on a radius of 4
  ef::Vec3 p = g->transform().position();
  // The angle is zero at the start (0, 0, -4) and grows towards +x, which is the right-hand side
  // of an object looking along +z at the origin.
  float angle = std::atan2(p.x, -p.z) * ef::kRad2Deg;
  // An arc of 3 units on a radius of 4 is 0.75 rad, about 43 degrees.
  EXPECT_NEAR(angle, 3.0f / 4.0f * ef::kRad2Deg, 4.0f) << "went round, to its right";
  // Straight sideways steps of 1/30 unit would each widen a radius of 4 by about 0.00014, or
  // 0.0125 over 90 frames, so 0.05 allows for such drift.
  EXPECT_NEAR(glm::length(p), 4.0f, 0.05f);
  EXPECT_TRUE(facesAlong(g->transform(), -p));
}

TEST_F(FacingTest, ArrowPointsAtThePointAndKeepsItsDirectionWithoutOne) {
  ef::GameObject* arrow = world.createObject("Arrow");
  arrow->addComponent<ArrowLookAt>();
  ef::GameObject* point = world.createObject("Forge");
  point->setTag(game::tag::Point);
  point->transform().setPosition({-5, 0, 5});
  frames(1);
  EXPECT_TRUE(facesAlong(arrow->transform(), ef::Vec3(-5, 0, 5)));
  point->setActive(false);
  frames(5);
  EXPECT_TRUE(facesAlong(arrow->transform(), ef::Vec3(-5, 0, 5))) << "no point: the last direction stays";
  // The point is moved while still switched off, so the arrow has one frame after the switch-on to
  // find it again and turn.
  point->transform().setPosition({5, 0, 0});
  point->setActive(true);
  frames(1);
  EXPECT_TRUE(facesAlong(arrow->transform(), ef::Vec3(1, 0, 0)));
}

// ---------------------------------------------------------------- lifetimes

TEST_F(FacingTest, DestroyObjectGoesAfterItsTimeOrAtOnceWhenSwitchedOff) {
  // Made switched off, so the times are set before the switch-on schedules anything.
  ef::GameObject* timed = world.createObject("Burst");
  timed->setActive(false);
  timed->addComponent<DestroyObject>()->time = 0.5f;
  timed->setActive(true);
  ef::GameObject* off = world.createObject("Spark");
  off->setActive(false);
  // Five seconds is far beyond the test's 33 frames, so this object can go early only through the
  // switch-off.
  off->addComponent<DestroyObject>()->time = 5;
  off->setActive(true);
  ef::Ref<ef::GameObject> a(timed), b(off);
  // At 60 frames a second the half second ends after 30 frames: 27 are 0.45 s, and the six that
  // follow make 0.55 s.
  frames(27);
  EXPECT_TRUE(a) << "before its half second";
  off->setActive(false);
  frames(1);
  EXPECT_FALSE(b) << "switched off: gone at the end of that frame";
  frames(5);
  EXPECT_FALSE(a);
}

TEST_F(FacingTest, DisableObjectHidesItselfAfterEachShowingClearingThePopupFlag) {
  ef::GameObject* hint = world.createObject("Hint");
  hint->setActive(false);
  hint->addComponent<DisableObject>()->time = 0.5f;
  GameManager& gm = GameManager::Instance();
  // Two rounds show that the timer is started anew by each switch-on and not once for the object's
  // life.
  for (int showing = 0; showing < 2; ++showing) {
    gm.isOverPopup = true;
    hint->setActive(true);
    frames(27);
    EXPECT_TRUE(hint->switchedOn()) << "showing " << showing;
    EXPECT_TRUE(gm.isOverPopup);
    frames(6);
    EXPECT_FALSE(hint->switchedOn()) << "showing " << showing;
    EXPECT_FALSE(gm.isOverPopup);
  }
}

TEST_F(FacingTest, DisableObjectHiddenEarlyGetsItsFullTimeWhenShownAgain) {
  ef::GameObject* hint = world.createObject("Hint");
  hint->addComponent<DisableObject>()->time = 1;
  frames(30);
  hint->setActive(false);  // someone else closes it half-way
  hint->setActive(true);
  // The new showing lasts 60 frames: 45 fall short of that and 65 go past it. A hide due 1 s after
  // the first showing began would come 30 frames into this one.
  frames(45);
  EXPECT_TRUE(hint->switchedOn()) << "the first showing's hide is gone with it";
  frames(20);
  EXPECT_FALSE(hint->switchedOn());
}

TEST_F(FacingTest, PageComesBackToItsRestOnlyWhenSwitchedOff) {
  ef::GameObject* page = world.createObject("Page");
  auto* check = page->addComponent<CheckDisblePage>();
  check->y = 10;
  page->transform().setLocalEulerAngles({0, 75, 0});
  frames(1);
  page->setActive(false);
  // No frame runs between the switch-off and this check, so the rest pose is set within setActive
  // itself.
  EXPECT_TRUE(ef::nearlyEqual(page->transform().localEuler(), ef::Vec3(0, 10, 0), 1e-3f));
  page->setActive(true);
  page->transform().setLocalEulerAngles({0, 40, 0});
  // The page is on already, so this call is no new switch-on and must not touch the pose.
  page->setActive(true);
  frames(1);
  EXPECT_TRUE(ef::nearlyEqual(page->transform().localEuler(), ef::Vec3(0, 40, 0), 1e-3f))
      << "switching on leaves the pose alone";
}

}  // namespace
