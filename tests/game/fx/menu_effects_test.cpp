// Menu animation effects: the tween effects' legs, the blink, the scrolls, the sliding panel,
// the free drag.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui.hpp"
#include "game/fx/drag.hpp"
#include "game/fx/menu_effects.hpp"
#include "game/fx/ui_slide_in.hpp"
#include "game/names.hpp"
#include "tests/support/test_support.hpp"

namespace {

// Runs menu effects for a known number of frames and compares poses, offsets and events with
// values worked out by hand. The fixtures build on EffectTest, whose object helper sets an object
// up while it is switched off and then switches it on, so an effect starts from finished settings.
// Tween effects share one parameterised test driven by a table of legs, while the blink, scrolls,
// sliding panel and drag have their own tests. Timing relies on 60 frames to the second of game
// time.
bool near2(ef::Vec2 a, ef::Vec2 b, float eps = 1e-3f) { return glm::length(a - b) <= eps; }

class EffectTest : public testing_support::WorldTest {
 protected:
  void SetUp() override { world.makeCurrent(); }
  // An object made switched off, set up, then switched on (its start runs in the next frame).
  ef::GameObject* object(const char* name, const std::function<void(ef::GameObject&)>& setUp) {
    ef::GameObject* g = world.createObject(name);
    // Fields and poses set by setUp are in place before the component is switched on. Otherwise an
    // effect that notes its starting values at that point could note the defaults.
    g->setActive(false);
    setUp(*g);
    g->setActive(true);
    return g;
  }
};

// ---------------------------------------------------------------- tween effects

struct Legs {
  const char* name;
  std::function<void(ef::GameObject&)> add;  // sets the starting pose and adds the effect
  // Picks the one number the effect moves, so the same test body serves scales, angles and
  // positions.
  std::function<float(const ef::Transform&)> read;
  float start, target;  // the value each leg runs from and to
  float leg;            // seconds per leg
};

// GoogleTest looks for this function when it prints a parameter. Without it the function members
// would make it fall back to dumping raw bytes.
void PrintTo(const Legs& l, std::ostream* os) { *os << l.name; }

class TweenEffectLegs : public EffectTest, public ::testing::WithParamInterface<Legs> {};

TEST_P(TweenEffectLegs, RunsThereAndBackForever) {
  const Legs& l = GetParam();
  ef::GameObject* g = object(l.name, l.add);
  frames(1);  // starts, and its tween takes this frame's step
  // The tween has already taken one step in the starting frame, so its beginning lies one frame
  // before the current time.
  double begun = world.time().time() - testing_support::kFrame;
  // The clock only runs forward, so times passed to this must rise from call to call.
  auto at = [&](double t) {
    while (world.time().time() - begun < t - 1e-6) frames(1);
    return l.read(g->transform());
  };
  for (int leg = 1; leg <= 4; ++leg) {
    // Odd legs end at the target and even legs end back at the start. Four legs make two full
    // round trips.
    float want = leg % 2 == 1 ? l.target : l.start;
    // The tolerance is 8% of the travel, so it scales with the effect: for ArrowEffect, 0.02 of
    // travel allows 0.0016 plus the fixed 0.0001.
    EXPECT_NEAR(at(l.leg * leg), want, std::abs(l.target - l.start) * 0.08f + 1e-4f) << l.name << " leg " << leg;
  }
  // Half way through the fifth leg the value must have left the start again, which rules out an
  // effect that stops after a fixed number of round trips.
  float mid = at(l.leg * 4.5);
  EXPECT_GT(std::abs(mid - l.start), std::abs(l.target - l.start) * 0.05f) << "moving again in leg 5";
}

float scaleX(const ef::Transform& t) { return t.localScale().x; }
float scaleY(const ef::Transform& t) { return t.localScale().y; }
float worldX(const ef::Transform& t) { return t.position().x; }
float worldY(const ef::Transform& t) { return t.position().y; }
float worldZ(const ef::Transform& t) { return t.position().z; }
// Euler angles may come back as 0 to 360, so the difference from zero turns 355 into -5, and the
// values of a swing through zero can be compared.
float eulerZ(const ef::Transform& t) { return ef::deltaAngle(0, t.eulerAngles().z); }

INSTANTIATE_TEST_SUITE_P(
    Effects, TweenEffectLegs,
    ::testing::Values(
        Legs{"ArrowEffect", [](ef::GameObject& g) { g.addComponent<ArrowEffect>(); }, scaleX, 1, 0.98f, 0.2f},
        Legs{"ScaleBtnEffectX", [](ef::GameObject& g) { g.addComponent<ScaleBtnEffect>(); }, scaleX, 1, 1.1f, 0.5f},
        Legs{"ScaleBtnEffectY", [](ef::GameObject& g) { g.addComponent<ScaleBtnEffect>(); }, scaleY, 1, 1.1f, 0.5f},
        Legs{"ButtonEffect", [](ef::GameObject& g) { g.addComponent<ButtonEffect>(); }, eulerZ, 5, -5, 10.0f / 45},
        Legs{"ButtonEffectTurned",
             [](ef::GameObject& g) {
               // The start depends on the object's own angle but the target does not: 20 + 5 = 25
               // down to -5. At 45 degrees a second those 30 degrees take 0.67 s, against 10
               // degrees and 0.22 s for the unturned case.
               g.transform().setEulerAngles({0, 0, 20});
               g.addComponent<ButtonEffect>();
             },
             eulerZ, 25, -5, 30.0f / 45},
        Legs{"DownArrowEffect",
             [](ef::GameObject& g) {
               g.transform().setPosition({1, 2, 0});
               g.addComponent<DownArrowEffect>();
             },
             worldY, 2, 1.8f, 0.5f},
        Legs{"DownArrowEffectToPlaneZ",
             [](ef::GameObject& g) {
               // The effect also pulls the object to the plane z = 0 whatever its depth, so here z
               // runs from 3 to 0 in the same half second in which y would drop by 0.2.
               g.transform().setPosition({1, 2, 3});
               g.addComponent<DownArrowEffect>();
             },
             worldZ, 3, 0, 0.5f},
        Legs{"LeftArrowEffect",
             [](ef::GameObject& g) {
               g.transform().setPosition({1, 2, 0});
               g.addComponent<LeftArrowEffect>();
             },
             worldX, 1, 1.2f, 0.5f},
        Legs{"LeftArrowEffectToPlaneZ",
             [](ef::GameObject& g) {
               // Starting behind the plane checks that z is drawn to 0 from the negative side as
               // well.
               g.transform().setPosition({1, 2, -2});
               g.addComponent<LeftArrowEffect>();
             },
             worldZ, -2, 0, 0.5f}),
    [](const ::testing::TestParamInfo<Legs>& p) { return std::string(p.param.name); });

TEST_F(EffectTest, EffectsLeaveTheAxesTheyDoNotName) {
  ef::GameObject* scale = object("Scale", [](ef::GameObject& g) {
    // The untouched axis gets a value unlike the others, so an effect that wrote one uniform scale
    // would show up.
    g.transform().setLocalScale({1, 1, 3});
    g.addComponent<ScaleBtnEffect>();
  });
  ef::GameObject* arrow = object("Arrow", [](ef::GameObject& g) {
    g.transform().setLocalScale({1, 2, 3});
    g.addComponent<ArrowEffect>();
  });
  ef::GameObject* down = object("Down", [](ef::GameObject& g) {
    g.transform().setPosition({4, 2, 0});
    g.addComponent<DownArrowEffect>();
  });
  // 50 frames are 0.83 s, which is more than one leg for each of the three effects, so they have
  // moved out and turned back by then.
  frames(50);
  EXPECT_FLOAT_EQ(scale->transform().localScale().z, 3);
  EXPECT_FLOAT_EQ(arrow->transform().localScale().y, 2);
  EXPECT_FLOAT_EQ(arrow->transform().localScale().z, 3);
  EXPECT_FLOAT_EQ(down->transform().position().x, 4);
}

// ---------------------------------------------------------------- blink and scrolls

TEST_F(EffectTest, BlinkShowsTheLightHalfASecondThenHidesItHalfASecond) {
  ef::GameObject* light = world.createObject("Light");
  object("Blinker", [&](ef::GameObject& g) { g.addComponent<BlinkEffect>()->lightObject = light; });
  // Switched off before the effect's first frame, so the light seen at frame 10 must have been
  // turned on by the effect.
  light->setActive(false);
  frames(1);
  // Half a second is 30 frames, so from a start in frame 1 the switches fall near frames 31, 61
  // and 91. Every sample keeps at least three frames clear of them.
  const std::pair<int, bool> samples[] = {{10, true}, {26, true}, {34, false}, {56, false}, {64, true}, {94, false}};
  int at = 1;
  for (auto [frame, on] : samples) {
    // Samples are absolute frame numbers, so only the difference is run: the first step goes from
    // 1 to 10 in 9 frames.
    frames(frame - at);
    at = frame;
    EXPECT_EQ(light->switchedOn(), on) << "frame " << frame;
  }
}

TEST_F(EffectTest, ScrollMovesAlongItsOwnAxes) {
  ef::GameObject* plain = object("Strip", [](ef::GameObject& g) { g.addComponent<ScrollScript>(); });
  ef::GameObject* turned = object("Turned", [](ef::GameObject& g) {
    g.transform().setEulerAngles({0, 90, 0});  // its right is the world's back
    auto* s = g.addComponent<ScrollScript>();
    // After 60 frames, one second, it has gone 1 along its own right, which is world -z, and 2 up,
    // giving (0, 2, -1). Movement along world axes would give (1, 2, 0).
    s->speed = {1, 2};
    s->direction = {1, 1};
  });
  frames(60);
  EXPECT_TRUE(ef::nearlyEqual(plain->transform().position(), ef::Vec3(-3, 0, 0), 1e-3f));
  EXPECT_TRUE(ef::nearlyEqual(turned->transform().position(), ef::Vec3(0, 2, -1), 1e-3f));
  world.time().setTimeScale(0);
  frames(30);
  EXPECT_TRUE(ef::nearlyEqual(plain->transform().position(), ef::Vec3(-3, 0, 0), 1e-3f)) << "game time stands still";
}

class BackgroundTest : public EffectTest {
 protected:
  std::shared_ptr<ef::Material> shared = ef::Material::create("Track");
  ef::ParticleSystem* particles(std::string_view name) {
    auto* ps = world.createObject(std::string(name))->addComponent<ef::ParticleSystem>();
    // Kept from playing by itself, so isPlaying can later show that the background started it.
    ps->playWhenEnabled = false;
    return ps;
  }
};

TEST_F(BackgroundTest, ScrollsTheSharedOffsetAndPutsItBackWhenDisabled) {
  // Both parts are non-zero, so the test can see that x and y are each replaced while scrolling
  // and each restored afterwards.
  shared->setTextureOffset(ef::Material::kMainTex, {0.3f, 0.7f});
  auto* dust = particles(game::object::Collision);
  auto* sparkle = particles(game::object::Partical1);
  ef::GameObject* other = world.createObject("OtherTrack");
  other->addComponent<ef::MeshRenderer>(ef::Primitive::Box, shared);
  ef::GameObject* bg = object("Background", [&](ef::GameObject& g) {
    g.addComponent<ef::MeshRenderer>(ef::Primitive::Box, shared);
    g.addComponent<bgScrollling>()->speed = 0.4f;
  });
  frames(1);
  EXPECT_EQ(dust->sortingOrder, 50);
  EXPECT_EQ(sparkle->sortingOrder, 50);
  EXPECT_TRUE(dust->isPlaying());
  EXPECT_TRUE(sparkle->isPlaying());
  // With the frame above this makes 180 frames: 3 s at 0.4 gives 1.2, which wraps to 0.2. The old
  // 0.3 takes no part, since counting on from it would end at 0.5.
  frames(179);  // 3 s: 1.2 widths
  ef::Vec2 off = shared->textureOffset(ef::Material::kMainTex);
  EXPECT_NEAR(off.x, 0.2f, 0.01f) << "wrapped past a whole width";
  EXPECT_FLOAT_EQ(off.y, 0);
  EXPECT_EQ(other->getComponent<ef::MeshRenderer>()->sharedMaterial(), shared) << "the shared material, not a copy";

  // The offset is read with no frame in between, so the old values must be put back by the
  // disabling itself. The 30 frames further down check that scrolling has stopped too.
  bg->getComponent<bgScrollling>()->setEnabled(false);
  off = shared->textureOffset(ef::Material::kMainTex);
  EXPECT_FLOAT_EQ(off.x, 0.3f);
  EXPECT_FLOAT_EQ(off.y, 0.7f);
  frames(30);
  EXPECT_FLOAT_EQ(shared->textureOffset(ef::Material::kMainTex).x, 0.3f);
}

TEST_F(BackgroundTest, DisabledBeforeItStartedLeavesTheOffsetAlone) {
  shared->setTextureOffset(ef::Material::kMainTex, {0.5f, 0});
  particles(game::object::Collision);
  particles(game::object::Partical1);
  ef::GameObject* bg = object("Background", [&](ef::GameObject& g) {
    g.addComponent<ef::MeshRenderer>(ef::Primitive::Box, shared);
    g.addComponent<bgScrollling>()->speed = 1;
  });
  // No frame has run since the object was switched on, so the effect has not started. Disabling
  // must not write back an offset it never noted, or the 0.5 would be lost.
  bg->setActive(false);
  EXPECT_FLOAT_EQ(shared->textureOffset(ef::Material::kMainTex).x, 0.5f);
}

// ---------------------------------------------------------------- UISlideIn

class SlideTest : public EffectTest {
 protected:
  ef::Canvas* canvas = nullptr;
  void SetUp() override {
    EffectTest::SetUp();
    // Half the reference size: a screen is 1920 canvas units high but 960 pixels.
    world.screen().width = 540;
    world.screen().height = 960;
    canvas = ef::uiCreateCanvas(world, "Canvas");
  }
  UISlideIn* panel(SlideType type, float smooth) {
    ef::RectTransform* rt = ef::uiCreateElement(canvas->gameObject(), "Panel");
    // Returned switched off, with type and smoothing already set. The caller decides when to open
    // it, and opening is what moves it off screen.
    rt->gameObject().setActive(false);
    rt->anchoredPosition = {100, 200};
    auto* s = rt->gameObject().addComponent<UISlideIn>();
    s->slideType = type;
    s->smooth = smooth;
    return s;
  }
  static ef::Vec2 at(const UISlideIn* s) { return s->getComponent<ef::RectTransform>()->anchoredPosition; }
};

TEST_F(SlideTest, EachEdgeStartsOneScreenAwayInCanvasUnits) {
  // Rest is (100, 200) and a screen is 1080 by 1920 canvas units, so the bottom case starts at y =
  // 200 - 1920 = -1720. A shift measured in pixels would be only half as long.
  const std::pair<SlideType, ef::Vec2> cases[] = {{SlideType::FromBottom, {100, 200 - 1920}},
                                                  {SlideType::FromTop, {100, 200 + 1920}},
                                                  {SlideType::FromLeft, {100 - 1080, 200}},
                                                  {SlideType::FromRight, {100 + 1080, 200}}};
  for (auto [type, start] : cases) {
    UISlideIn* s = panel(type, 0.2f);
    s->gameObject().setActive(true);
    // Checked before any frame runs: the panel must already be off screen when it is switched on,
    // or it would flash at its resting place.
    EXPECT_TRUE(near2(at(s), start)) << int(type);
    frames(1);
    ef::Vec2 p = at(s);
    EXPECT_LT(glm::length(p - ef::Vec2(100, 200)), glm::length(start - ef::Vec2(100, 200))) << int(type);
    frames(120);
    EXPECT_TRUE(near2(at(s), ef::Vec2(100, 200), 0.5f)) << int(type);
  }
}

TEST_F(SlideTest, EveryFrameCoversTheSameShareOfTheWayLeft) {
  UISlideIn* s = panel(SlideType::FromBottom, 0.25f);
  s->gameObject().setActive(true);
  // The share is smooth² × (3 - 2 × smooth), here 0.0625 × 2.5 = 0.15625. The 1920 units left
  // shrink to 1620 after one frame and to about 1367 after two.
  float share = 0.25f * 0.25f * (3 - 2 * 0.25f);
  float left = 1920;
  for (int i = 0; i < 5; ++i) {
    frames(1);
    left *= 1 - share;
    EXPECT_NEAR(200 - at(s).y, left, 0.05f) << "frame " << i;
  }
}

TEST_F(SlideTest, SmoothZeroNeverMovesAndSmoothOneArrivesAtOnce) {
  // The two ends of the same formula: 0 gives a share of 0, so the panel stays a screen away, and
  // 1 gives a share of 1, so the first frame covers the whole distance.
  UISlideIn* still = panel(SlideType::FromLeft, 0);
  UISlideIn* snap = panel(SlideType::FromRight, 1);
  still->gameObject().setActive(true);
  snap->gameObject().setActive(true);
  frames(1);
  EXPECT_TRUE(near2(at(snap), ef::Vec2(100, 200)));
  frames(60);
  EXPECT_TRUE(near2(at(still), ef::Vec2(100 - 1080, 200)));
}

TEST_F(SlideTest, OpenedAgainBeforeItSettlesAddsAScreenToWhereItIs) {
  UISlideIn* s = panel(SlideType::FromBottom, 0.3f);
  s->gameObject().setActive(true);
  frames(3);
  float part = at(s).y;
  s->gameObject().setActive(false);
  s->gameObject().setActive(true);
  // Reopening shifts from the current place and not from home. With smooth 0.3 the share is 0.216,
  // so after three frames about 925 units are left, y is near -725, and the shift takes it to
  // about -2645.
  EXPECT_NEAR(at(s).y, part - 1920, 1e-3f);
  frames(200);
  // Home is still (100, 200) although the panel was reopened part way. Had it taken its place at
  // that moment as the new home, it would settle there instead.
  EXPECT_TRUE(near2(at(s), ef::Vec2(100, 200), 0.5f)) << "home again";
  // Called on a panel that is already open, this makes the same one-screen shift without switching
  // the object off and on. The tolerance is wider because the panel has only come close to home.
  s->OpenWindow();
  EXPECT_NEAR(at(s).y, 200 - 1920, 0.5f);
}

// ---------------------------------------------------------------- Drag

class DragTest : public EffectTest {
 protected:
  ef::Camera* cam = nullptr;
  ef::Input* input = nullptr;
  void SetUp() override {
    EffectTest::SetUp();
    world.screen().width = 1080;
    world.screen().height = 1920;
    ef::GameObject* c = world.createObject("Camera");
    c->transform().setPosition({0, 0, -10});
    cam = c->addComponent<ef::Camera>();
    cam->isMain = true;
    input = &world.service<ef::Input>();
  }
  // Turns a world point into the pixel the pointer must be at, dropping the depth, so the drag
  // test can state its moves in world units.
  ef::Vec2 screenOf(ef::Vec3 w) const { return ef::Vec2(cam->worldToScreenPoint(w)); }
};

TEST_F(DragTest, TheObjectFollowsThePointerInThePlaneZZeroKeepingItsGrab) {
  ef::GameObject* ember = world.createObject("Ember");
  ember->transform().setPosition({1, 1, 0});
  ember->addComponent<ef::BoxCollider>();
  auto* drag = ember->addComponent<Drag>();
  std::string events;
  drag->subscribe(Drag::Action::Down, [&] { events += "D"; });
  // The returned id is kept because unsubscribing needs it together with the action.
  int moves = drag->subscribe(Drag::Action::Move, [&] { events += "m"; });
  drag->subscribe(Drag::Action::Up, [&] { events += "U"; });
  // Hidden on purpose, so that finding it visible at the end is the drag's doing.
  input->setCursorVisible(false);

  // Grabbed a little off its centre: that offset stays under the pointer.
  input->pointerMoveTo(screenOf({1.2f, 1.1f, 0}));
  input->pointerPress();
  frames(1);
  // The pointer moves by (-4, 2) in the plane, taking the object from (1, 1) to (-3, 3) and
  // keeping the grab offset of (0.2, 0.1).
  input->pointerMoveTo(screenOf({-2.8f, 3.1f, 0}));
  frames(2);
  EXPECT_TRUE(ef::nearlyEqual(ember->transform().position(), ef::Vec3(-3, 3, 0), 1e-3f));
  drag->unsubscribe(Drag::Action::Move, moves);
  // The button is still held, so this is a third drag step, but the listener is gone and no third
  // "m" may appear.
  frames(1);
  input->pointerRelease();
  frames(1);
  EXPECT_EQ(events, "DmmU") << "one move per drag step while subscribed";
  EXPECT_TRUE(input->cursorVisible());
  EXPECT_TRUE(ef::nearlyEqual(ember->transform().position(), ef::Vec3(-3, 3, 0), 1e-3f));
}

}  // namespace
