// Component lifecycle: hook order, activation, adding at run time, prefab clones.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::Recorder;
using testing_support::WorldTest;

namespace {

class Probe : public Component {
 public:
  Probe(Recorder& r, std::string label) : r_(r), label_(std::move(label)) {}
  void wake() override { r_.add(label_ + ".wake"); }
  void onEnable() override { r_.add(label_ + ".enable"); }
  void start() override { r_.add(label_ + ".start"); }
  void fixedStep() override {
    if (logFixed) r_.add(label_ + ".fixed");
  }
  void update() override { r_.add(label_ + ".update"); }
  void afterMotion() override { r_.add(label_ + ".late"); }
  void onDisable() override { r_.add(label_ + ".disable"); }
  void onDestroy() override { r_.add(label_ + ".destroy"); }
  bool logFixed = false;

 private:
  Recorder& r_;
  std::string label_;
};

using Events = std::vector<std::string>;

}  // namespace

// The recorder must outlive the world: the world's teardown runs hooks that record.
struct RecorderHolder {
  Recorder rec;
};
// Bases are built in the order listed and destroyed in reverse, so RecorderHolder has to come
// first for the recorder to outlive the world.
class LifecycleTest : public RecorderHolder, public WorldTest {};

TEST_F(LifecycleTest, SceneObjectsAllWakeBeforeAnyStartsThenFrameOrder) {
  world.scenes().setBuildList({{"S", [&](World& w) {
                                  auto* a = w.createObject("A");
                                  a->addComponent<Probe>(rec, "a1");
                                  a->addComponent<Probe>(rec, "a2");
                                  auto* child = w.createObject("Child", &a->transform());
                                  child->addComponent<Probe>(rec, "c");
                                }}});
  world.scenes().loadNow("S");
  for (auto* o : world.allObjects())
    for (auto* p : o->getComponents<Probe>()) p->logFixed = true;
  // Each component is enabled right after its own wake, in order of creation. No start appears,
  // since loading alone runs no frame.
  EXPECT_EQ(rec.events, (Events{"a1.wake", "a1.enable", "a2.wake", "a2.enable", "c.wake", "c.enable"}));
  rec.clear();
  // 0.02 s: exactly one physics step in this frame.
  world.frame(0.02f);
  // Every phase passes over all components before the next phase begins: start, physics, update,
  // then late update.
  EXPECT_EQ(rec.events, (Events{"a1.start", "a2.start", "c.start", "a1.fixed", "a2.fixed", "c.fixed", "a1.update",
                                "a2.update", "c.update", "a1.late", "a2.late", "c.late"}));
}

TEST_F(LifecycleTest, SwitchingOffRunsDisableOnChildrenAndOnRunsEnableOnly) {
  auto* a = world.createObject("A");
  auto* child = world.createObject("Child", &a->transform());
  a->addComponent<Probe>(rec, "a");
  child->addComponent<Probe>(rec, "c");
  frames(1);
  rec.clear();
  a->setActive(false);
  EXPECT_FALSE(child->activeInScene());
  EXPECT_TRUE(child->switchedOn());
  EXPECT_EQ(rec.events, (Events{"a.disable", "c.disable"}));
  rec.clear();
  frames(1);
  EXPECT_TRUE(rec.events.empty()) << "inactive objects get no updates";
  a->setActive(true);
  EXPECT_EQ(rec.events, (Events{"a.enable", "c.enable"}));
}

TEST_F(LifecycleTest, ObjectStartingInactiveWakesOnFirstActivation) {
  world.scenes().setBuildList({{"S", [&](World& w) {
                                  auto* a = w.createObject("A");
                                  a->addComponent<Probe>(rec, "a");
                                  // Switched off while the scene is still being built, so not even
                                  // wake has run. Outside a build, wake would already have run
                                  // inside addComponent.
                                  a->setActive(false);
                                }}});
  world.scenes().loadNow("S");
  frames(2);
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(world.find("A"), nullptr) << "inactive objects are not found by name";
  for (auto* o : world.allObjects()) o->setActive(true);
  // Activation runs wake and enable at once, while start waits for the next frame.
  EXPECT_EQ(rec.events, (Events{"a.wake", "a.enable"}));
  rec.clear();
  frames(1);
  EXPECT_EQ(rec.events, (Events{"a.start", "a.update", "a.late"}));
}

TEST_F(LifecycleTest, ComponentAddedAtRunTimeWakesAtOnceAndStartsBeforeNextUpdate) {
  auto* a = world.createObject("A");
  a->addComponent<Probe>(rec, "p");
  EXPECT_EQ(rec.events, (Events{"p.wake", "p.enable"}));
  rec.clear();
  frames(1);
  EXPECT_EQ(rec.events, (Events{"p.start", "p.update", "p.late"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
  auto* a = world.createObject("A");
  auto* p = a->addComponent<Probe>(rec, "p");
  // Wake and enable already ran when the component was added, so switching it off records a
  // disable. Its start is held back until a frame finds it enabled.
  p->setEnabled(false);
  EXPECT_EQ(rec.events, (Events{"p.wake", "p.enable", "p.disable"}));
  rec.clear();
  frames(1);
  EXPECT_TRUE(rec.events.empty());
  p->setEnabled(true);
  frames(1);
  EXPECT_EQ(rec.events, (Events{"p.enable", "p.start", "p.update", "p.late"}));
}

// The frame walks skip components with nothing to run, yet a change made by an earlier update
// in the same walk still counts: one switched on further along runs in this walk, and a
// component whose hooks are the defaults stays out of the way.
TEST_F(LifecycleTest, ChangesMadeDuringTheUpdateWalkCountInThatWalk) {
  struct Switcher : Component {
    std::function<void()> act;
    void update() override {
      if (act) act();
      // Cleared after one run, so the action does not repeat in the second recorded frame.
      act = nullptr;
    }
  };
  auto* a = world.createObject("A");
  // Created first, so its update comes before those of the objects it changes.
  auto* sw = a->addComponent<Switcher>();
  a->addComponent<Component>();  // no hooks of its own
  auto* later = world.createObject("Later")->addComponent<Probe>(rec, "later");
  auto* gone = world.createObject("Gone")->addComponent<Probe>(rec, "gone");
  auto* hidden = world.createObject("Hidden");
  hidden->addComponent<Probe>(rec, "hidden");
  // Its wake ran when it was added, so switching it on later records only an enable, with its
  // first start still to come.
  hidden->setActive(false);
  frames(2);  // all started; "hidden" waits
  later->setEnabled(false);
  // Clearing after the switch-off keeps that disable out of the expected list.
  rec.clear();

  sw->act = [&] {
    later->setEnabled(true);
    hidden->setActive(true);
    world.destroy(gone);
  };
  frames(1);
  // "later" runs its update in this very walk; "hidden" starts at the next frame's start; a
  // destroyed component finishes the frame and goes at its end.
  EXPECT_EQ(rec.events, (Events{"later.enable", "hidden.enable", "later.update", "gone.update", "later.late",
                                "gone.late", "gone.disable", "gone.destroy"}));
  rec.clear();
  frames(1);
  EXPECT_EQ(rec.events, (Events{"hidden.start", "later.update", "hidden.update", "later.late", "hidden.late"}));
}

// Whether a type has a frame hook of its own is its type's business, not what the hook does:
// an override that ends in the base's (empty) hook runs every frame, through a class between,
// and whatever its access.
TEST_F(LifecycleTest, OverridesThatCallTheBaseRunEveryFrame) {
  struct Counting : Component {
    int fixed = 0, updates = 0, late = 0;
    void fixedStep() override {
      ++fixed;
      Component::fixedStep();
    }
    void update() override {
      ++updates;
      Component::update();
    }
    void afterMotion() override {
      ++late;
      Component::afterMotion();
    }
  };
  struct Below : Counting {};  // inherits the overrides
  class Hidden : public Component {
   public:
    int updates = 0;

   private:
    void update() override {
      ++updates;
      Component::update();
    }
  };
  auto* counting = world.createObject("A")->addComponent<Counting>();
  auto* below = world.createObject("B")->addComponent<Below>();
  auto* hidden = world.createObject("C")->addComponent<Hidden>();
  frames(10, 0.02f);  // one physics step a frame
  for (const Counting* c : {counting, static_cast<Counting*>(below)}) {
    EXPECT_EQ(c->fixed, 10);
    EXPECT_EQ(c->updates, 10);
    EXPECT_EQ(c->late, 10);
  }
  EXPECT_EQ(hidden->updates, 10);
}

TEST_F(LifecycleTest, PrefabCloneGetsItsOwnWakeAndStartAtItsFinalPose) {
  Vec3 seenAtWake{-1};
  struct PoseProbe : Component {
    Vec3* out;
    Recorder* r;
    void wake() override {
      *out = transform().position();
      r->add("clone.wake");
    }
    void start() override { r->add("clone.start"); }
  };
  Prefab prefab{"Thing", [&](World& w) {
                  auto* root = w.createObject("Thing");
                  // The builder fills in out and r only after addComponent returns, so the clone's
                  // wake has to wait until the builder is done. An earlier wake would write
                  // through pointers that are not yet set.
                  auto* pp = root->addComponent<PoseProbe>();
                  pp->out = &seenAtWake;
                  pp->r = &rec;
                  w.createObject("Part", &root->transform());
                  return root;
                }};
  auto* parent = world.createObject("Parent");
  parent->transform().setPosition({10, 0, 0});
  // The pose passed to spawn is in world space even when a parent is given. With the parent at x =
  // 10, a world x of 1 becomes a local x of 1 - 10 = -9.
  GameObject* a = world.spawn(prefab, {1, 2, 3}, eulerToQuat({0, 90, 0}), &parent->transform());
  GameObject* b = world.spawn(prefab, {4, 5, 6}, identityQuat());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a, b);
  // Both clones write to the same variable, so it holds the pose of the second. Seeing {4, 5, 6}
  // shows that the pose was set before wake ran.
  EXPECT_TRUE(nearlyEqual(seenAtWake, {4, 5, 6}));
  EXPECT_TRUE(nearlyEqual(a->transform().position(), {1, 2, 3}));
  EXPECT_TRUE(nearlyEqual(a->transform().localPosition(), {-9, 2, 3}));
  EXPECT_EQ(a->transform().childCount(), 1);
  EXPECT_EQ(rec.events, (Events{"clone.wake", "clone.wake"}));
  frames(1);
  // The list was not cleared, so the two wakes are still at its front, and the starts came only
  // with the frame.
  EXPECT_EQ(rec.events, (Events{"clone.wake", "clone.wake", "clone.start", "clone.start"}));
}
