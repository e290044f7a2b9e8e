#pragma once
// Shared by the character tests: a floor, the humanoid on it, keys and on-screen axes.
//
//   floor()                    static 60 x 1 x 60 box "Floor", top face at y = 0
//   wall(name, centre, size)   a static box
//   character(pos, mobile)     the humanoid at pos (its CharacterInput's flag reads `mobile`)
//   hold(key) / letGo(key)     keyboard
//   stick(h, v)                the on-screen stick's virtual axes

#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/character/character_health.hpp"
#include "engine/character/character_input.hpp"
#include "engine/character/character_motor.hpp"
#include "engine/character/follow_camera.hpp"
#include "engine/character/humanoid.hpp"
#include "engine/character/turret.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "tests/support/test_support.hpp"

namespace character_test {

using namespace ef;

class CharacterTest : public testing_support::WorldTest {
 protected:
  bool mobile = false;

  Input& input() { return world.service<Input>(); }

  GameObject* wall(std::string name, Vec3 centre, Vec3 size) {
    GameObject* o = world.createObject(std::move(name));
    o->transform().setPosition(centre);
    o->transform().setLocalScale(size);
    o->addComponent<BoxCollider>();
    return o;
  }
  GameObject* floor() { return wall("Floor", {0, -0.5f, 0}, {60, 1, 60}); }

  GameObject* character(Vec3 pos = Vec3(0)) {
    // Built inside an outer build so that the flag is wired before the character wakes, as a
    // scene builder does.
    world.beginBuild();
    GameObject* c = buildHumanoid(world, HumanoidLook{});
    c->transform().setPosition(pos);
    c->getComponent<CharacterInput>()->mobileControls = [this] { return mobile; };
    world.endBuild();
    return c;
  }

  void hold(Key k) { input().keyEvent(k, true); }
  void letGo(Key k) { input().keyEvent(k, false); }
  void stick(float h, float v) {
    input().setVirtualAxis("Move X", h);
    input().setVirtualAxis("Move Y", v);
  }
};

}  // namespace character_test
