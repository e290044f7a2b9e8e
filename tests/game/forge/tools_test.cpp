// The forge station's tools: the registries, dragging the hammers through the pointer, the
// hammers' swings and the character's forward probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/particle_system.hpp"
#include "engine/tween/tween.hpp"
#include "game/forge/drag3d.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/hammer_effect.hpp"
#include "game/forge/player_raycaster.hpp"
#include "game/state/player_prefs.hpp"
#include "tests/game/forge/forge_fixture.hpp"

using namespace forge_test;

namespace {

class DragTest : public ForgeTest {
 protected:
  void SetUp() override {
    ForgeTest::SetUp();
    // The forge camera's view of the table: behind it and above, looking down at 45 degrees.
    cam->transform().setPosition({0, 3.5f, -4.2f});
    // At 45 degrees the view axis drops as fast as it runs forward: from y 3.5 down to a hammer's
    // 0.8 is 2.7, which puts it at z -4.2 + 2.7 = -1.5. The hammers near z -1.2 are thus close to
    // the middle of the screen.
    cam->transform().setEulerAngles({45, 0, 0});
  }

  GameObject* stoneHammer(Vec3 pos) {
    GameObject* h = make("Hammer", pos);
    h->transform().setLocalScale(Vec3(0.3f));
    h->transform().setLocalEulerAngles({20, 0, 0});
    h->addComponent<ef::MeshCollider>();
    h->addComponent<Drag3D>();
    h->addComponent<HammerEffect>()->setEnabled(false);
    return h;
  }

  // World units per pixel across the screen at a depth.
  float unitsPerPixel(float depth) const {
    // At a given depth the view is 2 * depth * tan(fov / 2) high, and the screen height in pixels
    // shares that out. With a field of view of 60 degrees, depth 5 and 1000 pixels this gives
    // about 0.0058 units a pixel. Pixels are taken as square, so it serves for x too.
    return 2 * depth * std::tan(cam->fieldOfView * 0.5f * ef::kDeg2Rad) / float(world.screen().height);
  }
};

TEST_F(DragTest, StoneHammerStaysOnTheTableAtItsOwnHeight) {
  GameObject* h = stoneHammer({0.2f, 0.8f, -1.2f});
  pressAt(screenOf(h));
  frames(2);
  struct Case {
    Vec2 pixel;
    float x, z;
  };
  // The pointer goes far beyond each corner of the screen, so x is clamped to -0.7 or 0.7 and z to
  // -2.0 or -0.4. Higher on the screen means farther from the camera, hence the larger z for y
  // 9000.
  for (const Case& c : {Case{{-5000, -5000}, -0.7f, -2.0f}, Case{{6000, 9000}, 0.7f, -0.4f},
                        Case{{-5000, 9000}, -0.7f, -0.4f}, Case{{6000, -5000}, 0.7f, -2.0f}}) {
    moveTo(c.pixel);
    frames(1);
    EXPECT_TRUE(near(h->transform().position(), {c.x, 0.8f, c.z}, 1e-4f)) << c.pixel.x << ", " << c.pixel.y;
  }
  release();
  frames(1);
}

TEST_F(DragTest, GrabPointStaysUnderThePointerAndAStillHoldMovesNothingInsideTheBounds) {
  GameObject* h = stoneHammer({0.1f, 0.8f, -1.2f});
  Vec2 centre = screenOf(h);
  Vec3 rest = h->transform().position();
  pressAt(centre + Vec2(12, 5));  // off the centre, still on the hammer
  frames(5);
  ASSERT_EQ(input().pressedObject(), h);
  EXPECT_TRUE(near(h->transform().position(), rest, 1e-4f)) << "no jump to the pointer";

  moveTo(centre + Vec2(72, 5));
  frames(1);
  float depth = cam->worldToScreenPoint(rest).z;
  // The pointer went from 12 to 72 pixels right of the centre, so the hammer moves by 60 and not
  // by 72. The camera has no yaw, so a sideways move leaves the depth unchanged and one scale
  // holds for the whole way.
  EXPECT_NEAR(h->transform().position().x, rest.x + 60 * unitsPerPixel(depth), 1e-4f);
  EXPECT_NEAR(screenOf(h).x, centre.x + 60, 0.05f);
  EXPECT_FLOAT_EQ(h->transform().position().y, rest.y);
  EXPECT_NEAR(h->transform().position().z, rest.z, 1e-4f);
}

TEST_F(DragTest, HammerRestingOffTheTableIsPulledOntoTheBoundOnTheFirstDragFrame) {
  GameObject* h = stoneHammer({1.0f, 0.8f, -1.2f});
  pressAt(screenOf(h));
  frames(1);
  EXPECT_FLOAT_EQ(h->transform().position().x, 1.0f) << "the press frame itself does not drag";
  frames(1);
  EXPECT_TRUE(near(h->transform().position(), {0.7f, 0.8f, -1.2f}, 1e-4f));
}

TEST_F(DragTest, SwingRunsFromPressToReleaseAndReleaseRestsTheHeadAtOnce) {
  GameObject* h = stoneHammer({0, 0.8f, -1.2f});
  pressAt(screenOf(h));
  frames(1);
  EXPECT_TRUE(GameManager::Instance().isHammerPicked);
  float lo = 360, hi = -360;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    Vec3 e = angles(h->transform().localEuler());
    lo = std::min(lo, e.x);
    hi = std::max(hi, e.x);
    EXPECT_NEAR(e.y, 0, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
  }
  // 20 degrees down and back at 180 degrees a second: a half swing every 1/9 s.
  EXPECT_GT(lo, -0.01f);
  // At 60 frames a second the head turns 3 degrees a frame, so the sampled lowest and highest
  // angles can each miss the true ends, 0 and 20, by up to that much. Bounds of 3.5 and 16.5 leave
  // half a degree over.
  EXPECT_LT(lo, 3.5f);
  EXPECT_GT(hi, 16.5f);
  EXPECT_LT(hi, 20.01f);

  frames(3);  // somewhere mid-swing
  release();
  frames(1);
  EXPECT_FALSE(GameManager::Instance().isHammerPicked);
  EXPECT_TRUE(near(angles(h->transform().localEuler()), {20, 0, 0}, 1e-3f));
  // A tween left running would turn the head away from its rest pose again in the next frames.
  EXPECT_FALSE(ef::tween::isTweening(h->transform()));
  EXPECT_FALSE(h->getComponent<HammerEffect>()->enabled());
}

TEST_F(DragTest, AnvilHammerSlidesAlongZOnlyWithinItsBoundsAndSwingsItsHead) {
  GameObject* anvil = make("AnvilHammer", {0.3f, 0.9f, -1.0f});
  anvil->transform().setLocalScale(Vec3(0.3f));
  anvil->addComponent<ef::MeshCollider>();
  auto* drag = anvil->addComponent<Drag3DZ>();
  drag->zMin = -1.5f;
  drag->zMax = -0.6f;
  GameObject* head = make("Head", {0.3f, 1.1f, -1.0f}, anvil);
  head->transform().setLocalEulerAngles({20, 270, 0});
  auto* swing = head->addComponent<HammerEffect1>();
  swing->setEnabled(false);

  Vec2 start = screenOf(anvil);
  pressAt(start);
  frames(1);
  EXPECT_TRUE(swing->enabled());
  EXPECT_FALSE(GameManager::Instance().isHammerPicked) << "the anvil hammer leaves the stone flag alone";
  moveTo(start + Vec2(250, 0));
  frames(4);
  EXPECT_TRUE(near(anvil->transform().position(), {0.3f, 0.9f, -1.0f}, 1e-4f)) << "sideways moves nothing";
  // The 40 pixels upward are few enough to stop short of zMax, so this checks a free move along z;
  // the 300 to the left must not show in x.
  moveTo(start + Vec2(-300, 40));
  frames(1);
  Vec3 p = anvil->transform().position();
  EXPECT_FLOAT_EQ(p.x, 0.3f);
  EXPECT_FLOAT_EQ(p.y, 0.9f);
  EXPECT_GT(p.z, -1.0f);
  EXPECT_LT(p.z, -0.6f);
  moveTo(start + Vec2(0, 5000));
  frames(1);
  EXPECT_FLOAT_EQ(anvil->transform().position().z, -0.6f);
  moveTo(start + Vec2(0, -5000));
  frames(1);
  EXPECT_FLOAT_EQ(anvil->transform().position().z, -1.5f);

  Vec3 e = angles(head->transform().localEuler());
  EXPECT_LT(e.x, 20.0f) << "the head swings while held";
  EXPECT_GT(e.x, 1.9f);
  // angles() gives signed degrees, so the head's yaw of 270 reads as -90 here; the later check on
  // the raw Euler angles expects 270.
  EXPECT_NEAR(e.y, -90, 1e-2f);
  release();
  frames(1);
  EXPECT_FALSE(swing->enabled());
  EXPECT_TRUE(near(head->transform().localEuler(), {20, 270, 0}, 1e-3f));
  EXPECT_FALSE(ef::tween::isTweening(head->transform()));
}

TEST_F(ForgeTest, StationShowsTheStoredMouldsToolsEachTimeItIsSwitchedOn) {
  GameObject* station = make("ForgeStation");
  // The station is off while the component is added and its lists are filled, so its first
  // switch-on finds them complete.
  station->setActive(false);
  auto* tools = station->addComponent<ToolsHandler>();
  std::vector<GameObject*> hammers, moulds;
  for (int i = 1; i <= 5; ++i) {
    hammers.push_back(make("AnvilHammer" + std::to_string(i)));
    moulds.push_back(make("Dye" + std::to_string(i)));
    hammers.back()->setActive(false);
    moulds.back()->setActive(false);
    tools->anvilHammers.emplace_back(hammers.back());
    tools->dyes.emplace_back(moulds.back());
  }
  auto shown = [](const std::vector<GameObject*>& list) {
    std::vector<int> out;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->switchedOn()) out.push_back(int(i) + 1);
    return out;
  };

  _PlayerPrefs::SetDyeNumber(3);
  station->setActive(true);
  EXPECT_EQ(ToolsHandler::Static, tools);
  EXPECT_EQ(shown(hammers), std::vector<int>{3});
  EXPECT_EQ(shown(moulds), std::vector<int>{3});

  station->setActive(false);
  _PlayerPrefs::SetDyeNumber(1);
  station->setActive(true);
  // Switching on shows the stored mould's tools but does not hide those shown before, so 3 stays
  // beside 1.
  EXPECT_EQ(shown(hammers), (std::vector<int>{1, 3}));
  EXPECT_EQ(shown(moulds), (std::vector<int>{1, 3}));

  station->setActive(false);
  _PlayerPrefs::SetDyeNumber(9);
  ef::LogCapture log;
  station->setActive(true);
  EXPECT_TRUE(log.contains("no anvil hammer for mould 9"));
  EXPECT_EQ(shown(moulds), (std::vector<int>{1, 3}));
}

TEST_F(ForgeTest, SwordPartsPublishThemselvesAndEnableEveryBendPoint) {
  auto* parts = make("Sword")->addComponent<SwordObjects>();
  for (int i = 0; i < 4; ++i) {
    GameObject* p = make("Point" + std::to_string(i));
    p->setActive(false);
    parts->colliders.emplace_back(p);
  }
  frames(1);
  ASSERT_EQ(SwordObjects::Static, parts);
  ASSERT_TRUE(parts->invokeOperation("EnableColliders"));
  for (auto& p : parts->colliders) EXPECT_TRUE(p->switchedOn());
}

TEST_F(ForgeTest, SelfRunningHammerSwingsFromItsFirstPoseAndBurstsEverySecondUntilSwitchedOff) {
  GameObject* h = make("ShowHammer");
  h->transform().setEulerAngles({0, 90, 0});
  auto* ps = make("Sparks")->addComponent<ef::ParticleSystem>();
  ps->playWhenEnabled = false;
  ps->looping = false;
  ps->duration = 0.1f;
  ps->emitRate = 0;
  // One particle at the start of each play, none from the emit rate and a lifetime of 30 s: the
  // particle count therefore equals the number of plays so far.
  ps->bursts = {{0, 1}};
  ps->startLifetime = 30;
  ps->startSpeed = 0;
  ps->stop(true);  // it played as it was added
  auto* hammer = h->addComponent<Hammer>();
  hammer->parti = ps;

  seconds(0.5);
  ef::Quat mid = h->transform().rotation();
  EXPECT_FALSE(ef::sameRotation(mid, ef::eulerToQuat({0, 90, 0}), 1e-3f));
  EXPECT_EQ(ps->particleCount(), 0u);
  seconds(0.55);
  EXPECT_EQ(ps->particleCount(), 1u);
  // This brings the clock to 1.5 s, half a second into the second swing, where the pose must match
  // the one saved at 0.5 s.
  seconds(0.45);
  EXPECT_TRUE(ef::sameRotation(h->transform().rotation(), mid, 1e-3f)) << "each swing starts over";
  seconds(0.55);
  EXPECT_EQ(ps->particleCount(), 2u);

  hammer->setEnabled(false);
  seconds(2);
  EXPECT_EQ(ps->particleCount(), 2u);
  hammer->setEnabled(true);
  seconds(1.05);
  // A schedule left from before the switch-off would run beside the new one and add a second
  // burst.
  EXPECT_EQ(ps->particleCount(), 3u) << "one burst a second, not two";
  seconds(1);
  EXPECT_EQ(ps->particleCount(), 4u);
}

TEST_F(ForgeTest, ForwardProbeShowsTheForgeOnAPlaneKeepsItOnOtherThingsAndHidesItOnOpenSpace) {
  GameObject* walker = make("Player", {10, 1, 0});
  // The walker has a collider of its own. It is not a plane, so a probe that hit it would keep
  // what is shown and the first check would fail.
  walker->addComponent<ef::CapsuleCollider>();
  GameObject* forge = make("ForgeEntry");
  forge->setActive(false);
  auto* probe = walker->addComponent<PlayerRaycaster>();
  probe->forge = forge;
  box("ForgeStation", {10, 1, 1.6f}, {2, 2, 0.2f}, "Plane");
  box("Wall", {11.6f, 1, 0}, {0.2f, 2, 2});
  // This one stands a unit farther from the walker than the near station, so the two bracket the
  // probe's range.
  box("FarStation", {10, 1, -2.6f}, {2, 2, 0.2f}, "Plane");

  // Each call turns the walker and returns what is shown after one frame, so a result depends on
  // the calls before it: yaw 90 gives true after the station and false after open space. Yaw 0
  // looks along +z, 90 along +x.
  auto face = [&](float yaw) {
    walker->transform().setEulerAngles({0, yaw, 0});
    frames(1);
    return forge->switchedOn();
  };
  EXPECT_TRUE(face(0)) << "facing the station";
  EXPECT_TRUE(face(90)) << "a wall keeps what is shown";
  EXPECT_FALSE(face(270)) << "open space hides it";
  EXPECT_FALSE(face(90)) << "a wall does not show it";
  EXPECT_FALSE(face(180)) << "a station beyond the range is open space";
  EXPECT_TRUE(face(0));
}

}  // namespace
