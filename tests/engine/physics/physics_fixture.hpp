#pragma once
// Shared by the physics tests: a world stepped one physics step per frame, builders for the
// usual objects, and a listener component that records the events it hears.
//
//   steps(n)                     n frames of exactly one 0.02 s physics step each
//   make(name, pos, scale, parent)
//   ground()                     static 20 x 1 x 20 box "Ground", top face at y = 0
//   ball(name, pos, radius)      dynamic sphere
//   listen(obj)                  a Listener on obj
//   Listener::events             "enter Ground", "stay Ground", "exit Ground",
//                                "trigger-enter Zone", "trigger-exit Zone"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/support/test_support.hpp"

namespace physics_test {

using namespace ef;

class Listener : public Component {
 public:
  std::vector<std::string> events;
  Contact lastContact;
  // Optional reactions, to test what handlers may do.
  std::function<void(Listener&, Collider&)> onEnterTrigger;
  std::function<void(Listener&, const Contact&)> onEnterContact;

  void onTriggerBegin(Collider& o) override {
    events.push_back("trigger-enter " + o.gameObject().name());
    if (onEnterTrigger) onEnterTrigger(*this, o);
  }
  void onTriggerEnd(Collider& o) override { events.push_back("trigger-exit " + o.gameObject().name()); }
  void onContactEnter(const Contact& c) override {
    events.push_back("enter " + c.gameObject->name());
    lastContact = c;
    if (onEnterContact) onEnterContact(*this, c);
  }
  void onContactStay(const Contact& c) override {
    events.push_back("stay " + c.gameObject->name());
    lastContact = c;
  }
  void onContactExit(const Contact& c) override { events.push_back("exit " + c.gameObject->name()); }

  [[nodiscard]] int count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};

class PhysicsTest : public testing_support::WorldTest {
 protected:
  void steps(int n) { frames(n, 0.02f); }

  GameObject* make(std::string name, Vec3 pos, Vec3 scale = Vec3(1), Transform* parent = nullptr) {
    GameObject* o = world.createObject(std::move(name), parent);
    o->transform().setPosition(pos);
    o->transform().setLocalScale(scale);
    return o;
  }

  GameObject* ground() {
    GameObject* g = make("Ground", {0, -0.5f, 0}, {20, 1, 20});
    g->addComponent<BoxCollider>();
    return g;
  }

  GameObject* ball(std::string name, Vec3 pos, float radius = 0.5f) {
    GameObject* b = make(std::move(name), pos);
    b->addComponent<SphereCollider>(radius);
    b->addComponent<Rigidbody>();
    return b;
  }

  Listener* listen(GameObject* o) { return o->addComponent<Listener>(); }

  Physics& physics() { return Physics::of(world); }
};

}  // namespace physics_test
