#pragma once
// Shared by the forge tests: a world with a main camera, physics, the stored settings on a fresh
// folder and a clean game state record, plus builders for the usual pieces.
//
//   steps(n)                 n frames of exactly one physics step (0.02 s) each
//   make(name, pos, parent)  a plain object at a world position
//   box(name, pos, size, tag, trigger)   an object with a box collider
//   sound(name)              a sound object the game finds by name; plays(name) counts its plays
//   vibrations()             device vibration lengths requested so far
//   screenOf(obj)            its screen point through the main camera
//   pressAt(p) / moveTo(p) / release()   the pointer, through ef::Input
//   near(a, b, eps)          vectors equal within eps (gtest-friendly)
//   angle(a)                 an Euler angle read back in [0, 360) as (-180, 180]

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/settings.hpp"
#include "engine/platform/vibration.hpp"
#include "engine/render/camera.hpp"
#include "game/fx/sounds.hpp"
#include "game/state/game_manager.hpp"
#include "tests/support/test_support.hpp"

namespace forge_test {

using ef::GameObject;
using ef::Vec2;
using ef::Vec3;

class ForgeTest : public testing_support::WorldTest {
 protected:
  testing_support::TempDir data;
  ef::Camera* cam = nullptr;

  void SetUp() override {
    ef::processInstances().reset();
    world.addService<ef::Settings>(data.path());
    (void)ef::Physics::of(world);
    GameObject* c = world.createObject("Camera");
    cam = c->addComponent<ef::Camera>();
    cam->isMain = true;
  }

  void steps(int n) { frames(n, 0.02f); }

  GameObject* make(std::string name, Vec3 pos = Vec3(0), GameObject* parent = nullptr) {
    GameObject* o = world.createObject(std::move(name), parent ? &parent->transform() : nullptr);
    o->transform().setPosition(pos);
    return o;
  }

  GameObject* box(std::string name, Vec3 pos, Vec3 size = Vec3(1), std::string tag = "Untagged", bool trigger = false,
                  GameObject* parent = nullptr) {
    GameObject* o = make(std::move(name), pos, parent);
    o->setTag(std::move(tag));
    auto* c = o->addComponent<ef::BoxCollider>(size);
    c->setTrigger(trigger);
    return o;
  }

  GameObject* sound(const std::string& name) {
    GameObject* o = make(name);
    o->addComponent<ef::AudioSource>()->clip = game::sounds::click();
    return o;
  }
  int plays(const std::string& name) { return world.service<ef::Audio>().playCount(name); }
  std::vector<int> vibrations() { return world.service<ef::Vibration>().journal(); }

  ef::Input& input() { return world.service<ef::Input>(); }
  Vec2 screenOf(const GameObject* o) const { return Vec2(cam->worldToScreenPoint(o->transform().position())); }
  void pressAt(Vec2 p) {
    input().pointerMoveTo(p);
    input().pointerPress();
  }
  void moveTo(Vec2 p) { input().pointerMoveTo(p); }
  void release() { input().pointerRelease(); }

  static ::testing::AssertionResult near(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    if (ef::nearlyEqual(a, b, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
  }
  static float angle(float a) { return a > 180 ? a - 360 : a; }
  static Vec3 angles(const Vec3& e) { return {angle(e.x), angle(e.y), angle(e.z)}; }
};

}  // namespace forge_test
