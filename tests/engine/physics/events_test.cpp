// Contact and trigger events: when they fire, whom they reach, what they carry, and what
// handlers may do while they run.
#include "tests/engine/physics/physics_fixture.hpp"

using namespace physics_test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using EventsTest = PhysicsTest;

TEST_F(EventsTest, DroppedSphereEntersOnceThenStaysWhileResting) {
  GameObject* g = ground();
  g->setTag("Floor");
  Listener* floor = listen(g);
  GameObject* b = ball("Ball", {0, 2, 0});
  Listener* heard = listen(b);

  steps(100);  // two seconds: falls about 1.5 units, then rests

  EXPECT_EQ(heard->count("enter Ground"), 1);
  EXPECT_EQ(heard->count("exit Ground"), 0);
  // Every step after the first touch is a stay.
  auto first = std::find(heard->events.begin(), heard->events.end(), "enter Ground");
  ASSERT_NE(first, heard->events.end());
  EXPECT_EQ(heard->count("stay Ground"), int(heard->events.end() - first) - 1);
  EXPECT_GT(heard->count("stay Ground"), 40);
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.01f);

  // The other side hears the same, and the event names the other collider, object and tag.
  EXPECT_EQ(floor->count("enter Ball"), 1);
  const Contact& c = heard->lastContact;
  EXPECT_EQ(c.gameObject, g);
  EXPECT_EQ(c.collider, g->getComponent<BoxCollider>());
  EXPECT_EQ(c.tag(), "Floor");
  EXPECT_EQ(c.rigidbody, nullptr);
  ASSERT_GT(c.pointCount, 0);
  EXPECT_GT(c.normal.y, 0.99f);  // from the floor toward the ball
  EXPECT_NEAR(c.contacts()[0].point.y, 0.0f, 0.02f);
  EXPECT_EQ(floor->lastContact.rigidbody, b->getComponent<Rigidbody>());
  EXPECT_LT(floor->lastContact.normal.y, -0.99f);
}

TEST_F(EventsTest, ContactExitWhenTheBodyLeaves) {
  ground();
  GameObject* b = ball("Ball", {0, 0.5f, 0});
  Listener* heard = listen(b);
  steps(5);
  ASSERT_EQ(heard->count("enter Ground"), 1);
  b->getComponent<Rigidbody>()->setVelocity({0, 8, 0});
  steps(10);
  EXPECT_EQ(heard->count("exit Ground"), 1);
  EXPECT_EQ(heard->events.back(), "exit Ground");
}

TEST_F(EventsTest, FallingBodyEntersTriggerOnceAndExitsWhenItLeaves) {
  GameObject* zone = make("Zone", {0, 0, 0}, {2, 1, 2});
  zone->addComponent<BoxCollider>()->setTrigger(true);
  Listener* zoneHeard = listen(zone);
  GameObject* b = ball("Ball", {0, 2, 0}, 0.25f);
  Listener* heard = listen(b);

  steps(100);  // falls through the zone and far below it

  EXPECT_THAT(heard->events, ElementsAre("trigger-enter Zone", "trigger-exit Zone"));
  EXPECT_THAT(zoneHeard->events, ElementsAre("trigger-enter Ball", "trigger-exit Ball"));
  EXPECT_LT(b->transform().position().y, -3.0f);  // a trigger never holds anything up
}

// Overlaps with a trigger are found whatever moves, including two things that never simulate.
struct OverlapCase {
  const char* name;
  bool triggerKinematic;
  bool otherKinematic;
  bool otherTrigger;
};
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class TriggerOverlapTest : public PhysicsTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(TriggerOverlapTest, CodeMovedTriggerMeetsResting) {
  const OverlapCase& p = GetParam();
  GameObject* other = make("Stone", {0, 0, 0});
  other->addComponent<BoxCollider>()->setTrigger(p.otherTrigger);
  if (p.otherKinematic) other->addComponent<Rigidbody>()->setKinematic(true);
  Listener* otherHeard = listen(other);

  GameObject* hammer = make("Hammer", {5, 0, 0});
  hammer->addComponent<BoxCollider>()->setTrigger(true);
  if (p.triggerKinematic) hammer->addComponent<Rigidbody>()->setKinematic(true);
  Listener* heard = listen(hammer);

  steps(3);
  EXPECT_THAT(heard->events, IsEmpty());
  hammer->transform().setPosition({0.5f, 0.2f, 0});
  steps(3);
  EXPECT_THAT(heard->events, ElementsAre("trigger-enter Stone"));
  EXPECT_THAT(otherHeard->events, ElementsAre("trigger-enter Hammer"));
  hammer->transform().setPosition({5, 0, 0});
  steps(3);
  EXPECT_THAT(heard->events, ElementsAre("trigger-enter Stone", "trigger-exit Stone"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerOverlapTest,
                         ::testing::Values(OverlapCase{"StaticOverStatic", false, false, false},
                                           OverlapCase{"StaticOverKinematic", false, true, false},
                                           OverlapCase{"KinematicOverStatic", true, false, false},
                                           OverlapCase{"KinematicOverKinematic", true, true, false},
                                           OverlapCase{"TriggerOverTrigger", false, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Two fixed objects are tested again whenever code moves one, even where their bounds still
// overlap: a box turned on edge has bounds wider than itself.
TEST_F(EventsTest, FixedPairsFollowCodeMovesWithinTheirBounds) {
  GameObject* stone = make("Stone", {0, 0, 0});
  stone->transform().setRotation(eulerToQuat({0, 45, 0}));
  stone->addComponent<BoxCollider>();
  GameObject* zone = make("Zone", {0.3f, 0, 0.3f});
  zone->addComponent<SphereCollider>(0.2f)->setTrigger(true);
  Listener* heard = listen(zone);
  steps(3);
  EXPECT_THAT(heard->events, ElementsAre("trigger-enter Stone"));
  zone->transform().setPosition({0.6f, 0, 0.6f});  // off the box, inside its bounds
  steps(2);
  EXPECT_THAT(heard->events, ElementsAre("trigger-enter Stone", "trigger-exit Stone"));
  zone->transform().setPosition({0.3f, 0, 0.3f});
  steps(2);
  stone->transform().setRotation(eulerToQuat({0, 90, 0}));  // still over the zone
  steps(2);
  EXPECT_THAT(heard->events, ElementsAre("trigger-enter Stone", "trigger-exit Stone", "trigger-enter Stone"));
}

TEST_F(EventsTest, ChildCollidersReportToTheirObjectAndToTheBody) {
  // A stone: a root body with a sphere, a shell child and two mineral children.
  GameObject* zone = make("Zone", {0, 0, 0}, {4, 1, 4});
  zone->addComponent<BoxCollider>()->setTrigger(true);
  Listener* zoneHeard = listen(zone);

  GameObject* stone = make("Stone", {0, 3, 0});
  stone->addComponent<Rigidbody>();
  stone->addComponent<SphereCollider>(0.2f);
  Listener* stoneHeard = listen(stone);
  GameObject* low = make("Low", {0, 2, 0}, Vec3(0.3f), &stone->transform());
  low->addComponent<BoxCollider>();
  Listener* lowHeard = listen(low);
  GameObject* high = make("High", {0, 4, 0}, Vec3(0.3f), &stone->transform());
  high->addComponent<BoxCollider>();
  Listener* highHeard = listen(high);

  // Stop the stone once "Low" alone is inside the zone.
  stone->getComponent<Rigidbody>()->setUseGravity(false);
  stone->getComponent<Rigidbody>()->setVelocity({0, -2, 0});
  for (int i = 0; i < 200 && low->transform().position().y > 0.2f; ++i) steps(1);
  stone->getComponent<Rigidbody>()->setVelocity({0, 0, 0});
  steps(2);

  EXPECT_THAT(lowHeard->events, ElementsAre("trigger-enter Zone"));
  EXPECT_THAT(stoneHeard->events, ElementsAre("trigger-enter Zone"));  // the body's object hears its parts
  EXPECT_THAT(highHeard->events, IsEmpty());
  EXPECT_THAT(zoneHeard->events, ElementsAre("trigger-enter Low"));
  EXPECT_EQ(low->getComponent<BoxCollider>()->attachedRigidbody(), stone->getComponent<Rigidbody>());
}

// Resting contacts are not built for objects with nobody listening; a body's object still hears
// its silent part, and a listener added later hears the very next step.
TEST_F(EventsTest, RestingContactsReachEveryListenerWhereverItJoins) {
  ground();
  GameObject* crate = make("Crate", {0, 1, 0});
  crate->addComponent<Rigidbody>();
  Listener* body = listen(crate);
  GameObject* foot = make("Foot", {0, 1, 0}, Vec3(1), &crate->transform());
  foot->addComponent<BoxCollider>();
  steps(60);
  int stays = body->count("stay Ground");
  EXPECT_GT(stays, 20);
  Listener* late = listen(foot);
  steps(5);
  EXPECT_EQ(late->count("stay Ground"), 5);
  EXPECT_EQ(body->count("stay Ground"), stays + 5);
  EXPECT_EQ(late->count("enter Ground"), 0);
}

// A stay handler that passes on to the base one keeps hearing every step.
TEST_F(EventsTest, AStayOverrideThatCallsTheBaseHearsEveryStep) {
  struct Passing : Listener {
    void onContactStay(const Contact& c) override {
      Listener::onContactStay(c);
      Component::onContactStay(c);
    }
  };
  ground();
  GameObject* b = ball("Ball", {0, 0.5f, 0});
  auto* heard = b->addComponent<Passing>();
  steps(30);
  EXPECT_EQ(heard->count("enter Ground"), 1);
  EXPECT_EQ(heard->count("stay Ground"), 29);
}

TEST_F(EventsTest, SwitchedOffColliderEndsWithExitDestroyedOneSilently) {
  GameObject* zone = make("Zone", {0, 0, 0}, {4, 4, 4});
  zone->addComponent<BoxCollider>()->setTrigger(true);
  Listener* zoneHeard = listen(zone);
  GameObject* a = make("A", {-1, 0, 0});
  auto* aBox = a->addComponent<BoxCollider>();
  Listener* aHeard = listen(a);
  GameObject* b = make("B", {1, 0, 0});
  b->addComponent<BoxCollider>();
  GameObject* c = make("C", {0, 1, 0});
  c->addComponent<BoxCollider>();
  steps(2);
  ASSERT_EQ(zoneHeard->events.size(), 3u);
  zoneHeard->events.clear();

  aBox->setEnabled(false);  // switched off: the zone hears it leave
  b->setActive(false);      // deactivated: likewise
  world.destroy(c);         // destroyed: the pair just ends
  steps(2);
  EXPECT_THAT(zoneHeard->events, ::testing::UnorderedElementsAre("trigger-exit A", "trigger-exit B"));
  EXPECT_THAT(aHeard->events, ElementsAre("trigger-enter Zone"));  // the switched-off side hears nothing

  // Switched on again, it enters again.
  aBox->setEnabled(true);
  steps(2);
  EXPECT_THAT(zoneHeard->events, Contains("trigger-enter A"));
}

TEST_F(EventsTest, HandlersMayDestroyAddAndSwitchOffDuringDelivery) {
  ground();
  // Three balls land in the same step; the first handler to run destroys one, switches one off
  // and adds a collider to the third.
  GameObject* balls[3] = {ball("B0", {-2, 0.6f, 0}), ball("B1", {0, 0.6f, 0}), ball("B2", {2, 0.6f, 0})};
  Ref<Listener> heard[3];
  for (int i = 0; i < 3; ++i) heard[i] = listen(balls[i]);
  bool acted = false;
  for (int i = 0; i < 3; ++i) {
    heard[i]->onEnterContact = [&, i](Listener&, const Contact&) {
      if (acted) return;
      acted = true;
      world.destroy(balls[(i + 1) % 3]);
      balls[(i + 2) % 3]->setActive(false);
      balls[i]->addComponent<BoxCollider>(Vec3(0.2f));
    };
  }
  steps(10);
  ASSERT_TRUE(acted);
  int entered = 0;
  for (int i = 0; i < 3; ++i) entered += heard[i] ? heard[i]->count("enter Ground") : 0;
  EXPECT_EQ(entered, 1);  // neither the destroyed nor the switched-off ball heard its landing
}

TEST_F(EventsTest, TriggerFlagAndSizeChangesTakeEffectNextStep) {
  ground();
  GameObject* b = ball("Ball", {0, 0.5f, 0});
  Listener* heard = listen(b);
  steps(5);
  ASSERT_EQ(heard->count("enter Ground"), 1);
  // The floor becomes a trigger: the contact ends, the overlap begins, the ball falls through.
  world.find("Ground")->getComponent<BoxCollider>()->setTrigger(true);
  steps(3);
  EXPECT_THAT(heard->events, Contains("exit Ground"));
  EXPECT_THAT(heard->events, Contains("trigger-enter Ground"));
  steps(7);
  EXPECT_LT(b->transform().position().y, 0.3f);

  // A sphere grown to the height it sits at is touched at once by a new floor.
  GameObject* pad = make("Pad", {5, -0.5f, 0}, {2, 1, 2});
  pad->addComponent<BoxCollider>();
  GameObject* s = make("Still", {5, 1, 0});
  auto* sc = s->addComponent<SphereCollider>(0.5f);
  s->addComponent<Rigidbody>()->setUseGravity(false);
  Listener* still = listen(s);
  steps(2);
  EXPECT_THAT(still->events, IsEmpty());
  sc->setRadius(1.0f);
  steps(2);
  EXPECT_THAT(still->events, Contains("enter Pad"));
}

TEST_F(EventsTest, SceneReloadEndsEveryPairAndStartsAfresh) {
  world.scenes().setBuildList({{"Yard", [](World& w) {
                                  GameObject* g = w.createObject("Ground");
                                  g->transform().setPosition({0, -0.5f, 0});
                                  g->transform().setLocalScale({20, 1, 20});
                                  g->addComponent<BoxCollider>();
                                  GameObject* zone = w.createObject("Zone");
                                  zone->addComponent<BoxCollider>(Vec3(4))->setTrigger(true);
                                  GameObject* b = w.createObject("Ball");
                                  b->transform().setPosition({0, 1, 0});
                                  b->addComponent<SphereCollider>();
                                  b->addComponent<Rigidbody>();
                                  b->addComponent<Listener>();
                                }}});
  world.scenes().loadNow("Yard");
  steps(60);
  Ref<Listener> first = world.find("Ball")->getComponent<Listener>();
  EXPECT_THAT(first->events, Contains("enter Ground"));
  world.scenes().load("Yard");
  steps(1);  // the switch happens at the end of this frame
  EXPECT_FALSE(first);
  steps(60);
  Listener* second = world.find("Ball")->getComponent<Listener>();
  EXPECT_EQ(second->count("enter Ground"), 1);
  EXPECT_EQ(second->count("trigger-enter Zone"), 1);
  EXPECT_EQ(physics().bodyCount(), 1);
  EXPECT_EQ(physics().colliderCount(), 3);
}
