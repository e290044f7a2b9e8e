// Objects: deferred destroy, Ref, find by name and tag, component queries, bad input.
#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "engine/core/engine.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::WorldTest;

namespace {
// Exercises a World's objects, components, refs and transforms through the world that the fixture
// supplies. A typical test builds a few objects, asks for a change, runs frames and compares what
// lookups, refs or poses then report. Destroying an object and removing a component take effect
// only at the end of a frame, so the tests run a frame between the request and the check that the
// target is gone. The small component types here are lookup targets; one of them also counts its
// own destruction through a pointer into the test.
struct Marker : Component {
  // Points at a local of the test body, which ends before the fixture's world is torn down, so a
  // marker with a counter must be gone by then. Null means nobody counts.
  int* destroyed = nullptr;
  void onDestroy() override {
    if (destroyed) ++*destroyed;
  }
};
struct Other : Component {};
struct Hearing {
  virtual ~Hearing() = default;
};
// Reached through Hearing, which is no Component itself, so a lookup by interface has to find it
// by its real type.
struct Ear : Component, Hearing {};
// With Marker, Other and Hearing, these three make six different types asked for in each round of
// the lookup test.
struct A : Component {};
struct B : Component {};
struct C : Component {};
}  // namespace

class ObjectsTest : public WorldTest {};

TEST_F(ObjectsTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsThenReadEmpty) {
  int destroyed = 0;
  auto* root = world.createObject("Root");
  auto* child = world.createObject("Child", &root->transform());
  // The marker sits on the child while only the root is destroyed, so a count of 1 shows that
  // destruction reaches down the hierarchy, once.
  child->addComponent<Marker>()->destroyed = &destroyed;
  Ref<GameObject> rootRef = root;
  Ref<Marker> markerRef = child->getComponent<Marker>();

  struct Destroyer : Component {
    GameObject* target = nullptr;
    bool sawAliveAfterDestroy = false;
    void update() override {
      if (!target) return;
      // Asked for from inside an update, the destroy must leave the hierarchy whole for the rest
      // of the frame: the lookup by name on the next line still finds the child.
      world().destroy(target);
      sawAliveAfterDestroy = world().find("Child") != nullptr;
      // The pointer is raw and would dangle after this frame; clearing it also keeps a later
      // update from asking again.
      target = nullptr;
    }
  };
  // D stands outside Root's hierarchy, so it survives the frame and its flag can be read
  // afterwards.
  auto* d = world.createObject("D")->addComponent<Destroyer>();
  d->target = root;
  frames(1);
  EXPECT_TRUE(d->sawAliveAfterDestroy) << "the object lives until the end of the frame";
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(markerRef);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(world.find("Child"), nullptr);
}

// However a Ref is copied, moved, assigned or reset, each reads its target until the target
// goes and empty after; the target's record outlives it exactly as long as some Ref holds it
// (the sanitizer build sees a leak or a double free).
TEST_F(ObjectsTest, RefsCopiedMovedAndReassignedAllReadEmptyOnceTheTargetGoes) {
  auto* a = world.createObject("A");
  auto* b = world.createObject("B");
  Ref<GameObject> r1 = a;
  Ref<GameObject> r2 = r1;             // copy
  Ref<GameObject> r3 = std::move(r2);  // move: r2 reads empty
  EXPECT_EQ(r2.get(), nullptr);
  Ref<GameObject> r4;
  r4 = r3;  // copy-assign
  Ref<GameObject> r5 = b;
  // r5 held b until here, so the move has to let go of b's record as well as take over a's.
  r5 = std::move(r4);  // move-assign over a held target
  EXPECT_EQ(r4.get(), nullptr);
  auto& self = r5;
  r5 = self;  // self-assignment keeps it
  // Fifty more holders of the same target, which all outlive it and must all turn empty together.
  std::vector<Ref<GameObject>> many(50, r1);
  Ref<Object> base = r1;  // to a base type
  Ref<GameObject> onB = b;
  onB.reset(a);
  for (const Ref<GameObject>* r : {&r1, &r3, &r5, &onB}) EXPECT_EQ(r->get(), a);
  EXPECT_EQ(base.get(), a);
  world.destroy(a);
  frames(1);
  for (const Ref<GameObject>* r : {&r1, &r3, &r5, &onB}) EXPECT_EQ(r->get(), nullptr);
  for (const auto& r : many) EXPECT_FALSE(r);
  EXPECT_EQ(base.get(), nullptr);
  // A Ref emptied by its target's end can be aimed at a live object again.
  onB.reset(b);
  EXPECT_EQ(onB.get(), b);
}

TEST_F(ObjectsTest, DelayedDestroyWaitsGameTime) {
  auto* obj = world.createObject("Temp");
  Ref<GameObject> r = obj;
  world.destroy(obj, 1.0f);
  // 0.9 s falls short of the 1.0 s delay; the further 0.2 s makes 1.1 s and passes it.
  seconds(0.9);
  EXPECT_TRUE(r);
  seconds(0.2);
  EXPECT_FALSE(r);
}

TEST_F(ObjectsTest, RemovedComponentGoesAtEndOfFrameWithItsHooks) {
  int destroyed = 0;
  auto* obj = world.createObject("Obj");
  auto* m = obj->addComponent<Marker>();
  m->destroyed = &destroyed;
  EXPECT_TRUE(obj->removeComponent<Marker>());
  EXPECT_NE(obj->getComponent<Marker>(), nullptr) << "still there until the end of the frame";
  frames(1);
  EXPECT_EQ(obj->getComponent<Marker>(), nullptr);
  EXPECT_EQ(destroyed, 1);
}

// The object keeps its last answers by type; they follow every component that joins or leaves,
// interfaces and misses included, and more types than it keeps answers for.
TEST_F(ObjectsTest, ComponentLookupsFollowTheListWhateverWasAskedBefore) {
  auto* obj = world.createObject("Obj");
  // Asked before anything is added, so that a miss has already been answered; a remembered miss
  // must not hide the component that arrives next.
  EXPECT_EQ(obj->getComponent<Marker>(), nullptr);
  EXPECT_EQ(obj->getComponent<Hearing>(), nullptr);
  auto* first = obj->addComponent<Marker>();
  auto* ear = obj->addComponent<Ear>();
  EXPECT_EQ(obj->getComponent<Marker>(), first);
  // The cast gives the address of the Hearing part inside Ear, which need not be the address of
  // the Ear itself.
  EXPECT_EQ(obj->getComponent<Hearing>(), static_cast<Hearing*>(ear));
  auto* second = obj->addComponent<Marker>();
  EXPECT_EQ(obj->getComponent<Marker>(), first);  // still the first of its type
  auto* a = obj->addComponent<A>();
  auto* b = obj->addComponent<B>();
  auto* c = obj->addComponent<C>();
  // Later rounds ask again after the other types have had their turn, so an answer must be right
  // whether it was kept or pushed out and looked up anew.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(obj->getComponent<A>(), a);
    EXPECT_EQ(obj->getComponent<B>(), b);
    EXPECT_EQ(obj->getComponent<C>(), c);
    EXPECT_EQ(obj->getComponent<Marker>(), first);
    EXPECT_EQ(obj->getComponent<Other>(), nullptr);
    EXPECT_EQ(obj->getComponent<Hearing>(), static_cast<Hearing*>(ear));
  }
  // Takes away the first of two Markers and the only Hearing: after the frame one answer must move
  // on to the second Marker and the other become null.
  obj->removeComponent(first);
  obj->removeComponent(ear);
  frames(1);
  EXPECT_EQ(obj->getComponent<Marker>(), second);
  EXPECT_EQ(obj->getComponent<Hearing>(), nullptr);
  // Other was a miss in all three rounds, so this addition has to replace an answer given several
  // times.
  auto* other = obj->addComponent<Other>();
  EXPECT_EQ(obj->getComponent<Other>(), other);
}

TEST_F(ObjectsTest, FindSeesOnlyActiveObjectsAndTagsCanBeRewritten) {
  auto* a = world.createObject("Stone");
  auto* b = world.createObject("Stone");
  auto* c = world.createObject("Stone");
  a->setTag("Enemy");
  b->setTag("Enemy");
  c->setTag("Enemy");
  c->setActive(false);
  EXPECT_EQ(world.find("Stone"), a);
  // Three objects carry the tag, but c is switched off, which leaves two.
  EXPECT_EQ(world.findAllWithTag("Enemy").size(), 2u);
  a->setTag("StoneParent");
  EXPECT_EQ(world.findAllWithTag("Enemy"), (std::vector<GameObject*>{b}));
  EXPECT_EQ(world.findWithTag("StoneParent"), a);
  EXPECT_TRUE(a->hasTag("StoneParent"));
  EXPECT_EQ(world.findWithTag("Nothing"), nullptr);
}

TEST_F(ObjectsTest, GetComponentInChildrenSkipsInactiveChildren) {
  auto* root = world.createObject("Root");
  auto* off = world.createObject("Off", &root->transform());
  auto* on = world.createObject("On", &root->transform());
  off->addComponent<Other>();
  auto* wanted = on->addComponent<Other>();
  // The inactive child comes first among the siblings, so a search that failed to skip it would
  // return the wrong component.
  off->setActive(false);
  EXPECT_EQ(root->getComponent<Other>(), nullptr);
  EXPECT_EQ(root->findComponentBelow<Other>(), wanted);
  // Passing true takes inactive children in, hence 2 rather than 1.
  EXPECT_EQ(root->getComponentsInChildren<Other>(true).size(), 2u);
  // The upward search begins at the object itself: Root has no Other, yet the one on this object
  // is found.
  EXPECT_EQ(on->findComponentAbove<Other>(), wanted);
}

TEST_F(ObjectsTest, BadInputIsLoggedAndChangesNothing) {
  LogCapture cap;
  auto* obj = world.createObject("Obj");
  Ref<GameObject> r = obj;
  world.destroy(obj);
  frames(1);
  world.destroy(r.get());  // already gone: null
  EXPECT_TRUE(cap.contains("already gone"));

  auto* keep = world.createObject("Keep");
  EXPECT_FALSE(keep->removeComponent<Marker>());
  EXPECT_TRUE(cap.contains("no such component"));

  EXPECT_FALSE(world.scenes().load("NoSuchScene"));
  EXPECT_TRUE(cap.contains("unknown scene 'NoSuchScene'"));
  // The refused load must have no late effect either, so Keep is looked up after another frame.
  frames(1);
  EXPECT_EQ(world.find("Keep"), keep);
}

TEST_F(ObjectsTest, ReparentingKeepsOrDropsTheWorldPose) {
  auto* a = world.createObject("A");
  auto* b = world.createObject("B");
  a->transform().setPosition({1, 0, 0});
  a->transform().setEulerAngles({0, 90, 0});
  b->transform().setPosition({1, 0, 1});
  // True keeps the world pose. The offset from a is (0, 0, 1), and a's 90 degree turn about y
  // carries its local -x onto world +z, so the local position becomes (-1, 0, 0).
  b->transform().setParent(&a->transform(), true);
  EXPECT_TRUE(nearlyEqual(b->transform().position(), {1, 0, 1}));
  EXPECT_TRUE(nearlyEqual(b->transform().localPosition(), {-1, 0, 0}));
  // False keeps the local pose instead: with no parent above, the local (-1, 0, 0) is now the
  // world position.
  b->transform().setParent(nullptr, false);
  EXPECT_TRUE(nearlyEqual(b->transform().position(), {-1, 0, 0}));
  // A parent can never go under its own descendant.
  LogCapture cap;
  b->transform().setParent(&a->transform());
  // b is already under a, so this would close a loop; it is refused with a log entry and a stays a
  // root.
  a->transform().setParent(&b->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_TRUE(cap.contains("descendant"));
}

// World poses are kept between reads. After any mix of moves, turns, scalings, reparenting and
// removal, every object's world pose equals one worked out afresh from the local poses above it.
TEST_F(ObjectsTest, KeptWorldPosesFollowEveryChangeAboveThem) {
  std::vector<GameObject*> objs;
  // Builds a binary tree in which object i hangs under (i - 1) / 2: N1 and N2 under N0, and N11
  // under N5. Parents exist before their children, and N0 alone has none.
  for (int i = 0; i < 12; ++i)
    objs.push_back(world.createObject("N" + std::to_string(i), i ? &objs[size_t(i - 1) / 2]->transform() : nullptr));
  // Works the pose out without any kept value, walking from the object to its root and putting
  // each parent on the left. Scale is the plain product per axis, as worldScale is expected to
  // give, not something read back from the matrix, which may be sheared.
  auto fresh = [](const Transform& t) {
    Mat4 m = composeTRS(t.localPosition(), t.localRotation(), t.localScale());
    Quat r = t.localRotation();
    Vec3 s = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) {
      m = composeTRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
      r = p->localRotation() * r;
      s = p->localScale() * s;
    }
    return std::tuple{Vec3(m[3]), glm::normalize(r), s};
  };
  // A fixed seed repeats the same run of changes, so a failing step named in the trace can be
  // reached again.
  std::mt19937 rng(3);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  for (int step = 0; step < 400; ++step) {
    Transform& t = objs[rng() % objs.size()]->transform();
    switch (rng() % 6) {
      case 0: t.setLocalPosition({uni(-3, 3), uni(-3, 3), uni(-3, 3)}); break;
      case 1: t.setLocalRotation(glm::normalize(Quat(uni(-1, 1), uni(-1, 1), uni(-1, 1), uni(-1, 1)))); break;
      // Scales stay well away from zero, so that a world position can still be turned back into a
      // local one beneath them.
      case 2: t.setLocalScale({uni(0.5f, 2), uni(0.5f, 2), uni(0.5f, 2)}); break;
      case 3: t.setPosition({uni(-3, 3), uni(-3, 3), uni(-3, 3)}); break;
      case 4: {
        Transform& to = objs[rng() % objs.size()]->transform();
        // A target below t is passed over, since that move would be refused. Otherwise the parent
        // is dropped one time in three, and the world pose is kept about half the time.
        if (!to.isChildOf(t)) t.setParent(rng() % 3 ? &to : nullptr, rng() % 2 == 0);
        break;
      }
      // Reordering siblings must leave every pose as it was.
      default: t.setSiblingIndex(0); break;
    }
    // Read a few, as a frame would, so that some poses are kept and some are not: some whole,
    // some only their rotation and scale (kept apart from the matrix).
    for (int k = 0; k < 3; ++k) (void)objs[rng() % objs.size()]->transform().position();
    for (int k = 0; k < 3; ++k) (void)objs[rng() % objs.size()]->transform().rotation();
    // Alternates which part is read first, because reading one part could refresh the other and
    // hide a stale value.
    bool rotationFirst = step % 2 == 1;
    for (GameObject* o : objs) {
      auto [p, r, s] = fresh(o->transform());
      SCOPED_TRACE("step " + std::to_string(step) + " " + o->name());
      if (!rotationFirst) {
        ASSERT_TRUE(nearlyEqual(o->transform().position(), p, 1e-3f));
      }
      // q and -q are the same rotation, hence the absolute value. A dot product of 0.9999 allows
      // about 1.6 degrees between the two.
      ASSERT_GT(std::abs(glm::dot(o->transform().rotation(), r)), 0.9999f);
      ASSERT_TRUE(nearlyEqual(o->transform().worldScale(), s, 1e-3f));
      if (rotationFirst) {
        ASSERT_TRUE(nearlyEqual(o->transform().position(), p, 1e-3f));
      }
    }
  }
  // A destroyed parent's child, let go during the destroy, reads its own local pose.
  GameObject* parent = world.createObject("P");
  parent->transform().setPosition({5, 0, 0});
  GameObject* child = world.createObject("C", &parent->transform());
  child->transform().setLocalPosition({1, 0, 0});
  EXPECT_TRUE(nearlyEqual(child->transform().position(), {6, 0, 0}));
  // The local (1, 0, 0) stays, so the world position falls from 5 + 1 = 6 to 1; the 6 read just
  // before must not be served again.
  child->transform().setParent(nullptr, false);
  EXPECT_TRUE(nearlyEqual(child->transform().position(), {1, 0, 0}));
}

TEST_F(ObjectsTest, SiblingIndexOrdersChildren) {
  auto* p = world.createObject("P");
  auto* x = world.createObject("X", &p->transform());
  auto* y = world.createObject("Y", &p->transform());
  auto* z = world.createObject("Z", &p->transform());
  // The order becomes Z, X, Y, which puts X at index 1.
  z->transform().setSiblingIndex(0);
  EXPECT_EQ(p->transform().child(0), &z->transform());
  EXPECT_EQ(x->transform().siblingIndex(), 1);
  // The front is the last index: the order becomes Z, Y, X.
  x->transform().bringToFront();
  EXPECT_EQ(y->transform().siblingIndex(), 1);
  EXPECT_EQ(x->transform().siblingIndex(), 2);
  EXPECT_EQ(p->transform().find("Y"), &y->transform());
}

namespace {
struct Panelish : Component {
  int level = 0;
  int plays = 0;
  void BtnLevel(int n) { level = n; }
  void BtnPlay() { ++plays; }
  const OperationTable* operations() const override {
    // Built on the first call and shared by every Panelish, so the returned pointer stays valid
    // after the call.
    static const OperationTable table =
        OperationTable::of<Panelish>().add("BtnLevel", &Panelish::BtnLevel).add("BtnPlay", &Panelish::BtnPlay);
    return &table;
  }
};
}  // namespace

TEST_F(ObjectsTest, NamedOperationsRunWithTheirArgument) {
  auto* p = world.createObject("Menu")->addComponent<Panelish>();
  // The argument travels as text and reaches the method as the int 5.
  EXPECT_TRUE(p->invokeOperation("BtnLevel", "5"));
  EXPECT_TRUE(p->invokeOperation("BtnPlay"));
  EXPECT_FALSE(p->invokeOperation("BtnNothing"));
  EXPECT_EQ(p->level, 5);
  EXPECT_EQ(p->plays, 1);
  ASSERT_NE(p->operations()->find("BtnLevel"), nullptr);
  EXPECT_TRUE(p->operations()->find("BtnLevel")->takesArg);
}

// What a world hands out is its own: another world's moves leave its transform stamp alone, and
// its generator's side seeds count from its own start.
TEST_F(ObjectsTest, TransformStampsAndSideSeedsBelongToTheirWorld) {
  World other;
  Transform& here = world.createObject("Here")->transform();
  Transform& there = other.createObject("There")->transform();
  // Taken after both objects exist, so only the moves below can change it.
  const uint64_t stamp = world.transformStamp();
  there.setLocalPosition({1, 2, 3});
  there.setLocalScale({2, 2, 2});
  EXPECT_EQ(world.transformStamp(), stamp) << "nothing moved in this world";
  here.setLocalPosition({0, 1, 0});
  EXPECT_GT(world.transformStamp(), stamp);
  // The object moved last carries its world's newest stamp.
  EXPECT_EQ(here.version(), world.transformStamp());

  world.random().reseed(5);
  other.random().reseed(5);
  // Notes the first number that seed 5 yields, drawn from the other world so that this world's
  // sequence stays untouched; the reseed then puts the other generator back at its start.
  uint32_t first = other.random().next();
  other.random().reseed(5);
  // The count since reseeding is added to the base: 100 + 1, then 100 + 2.
  EXPECT_EQ(world.random().nextSideSeed(100), 101u);
  EXPECT_EQ(world.random().nextSideSeed(100), 102u);
  EXPECT_EQ(other.random().nextSideSeed(100), 101u) << "counted per world";
  EXPECT_EQ(world.random().next(), first) << "side seeds draw nothing from the sequence";
  world.random().reseed(5);
  EXPECT_EQ(world.random().nextSideSeed(7), 8u) << "a reseeded generator starts over";
}
