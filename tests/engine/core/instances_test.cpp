// Scene singletons per world, and the process-wide records.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/singleton.hpp"
#include "engine/core/world.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;

namespace {
struct Keeper : Singleton<Keeper> {};
// Looks for the keeper from its own wake: it sees any keeper that woke before it.
struct Looker : Component {
  Keeper* seen = nullptr;
  void wake() override { seen = Keeper::Static.in(world()); }
};
struct Record {
  int value = 1;
};
}  // namespace

TEST(Instances, PublishedAtWakeForgottenAtDestroyAndNeverSharedBetweenWorlds) {
  World a;
  World b;
  Keeper* inactiveKeeper = nullptr;
  {
    GameObject* sleeping = a.createObject("Sleeping");
    sleeping->setActive(false);
    inactiveKeeper = sleeping->addComponent<Keeper>();
  }
  EXPECT_EQ(Keeper::Static.in(a), nullptr) << "an object that never woke publishes nothing";
  Keeper* ka = a.createObject("K")->addComponent<Keeper>();
  auto* looker = a.createObject("L")->addComponent<Looker>();
  EXPECT_EQ(Keeper::Static.in(a), ka);
  EXPECT_EQ(looker->seen, ka);
  EXPECT_EQ(Keeper::Static.in(b), nullptr);

  Keeper* kb = b.createObject("K")->addComponent<Keeper>();
  EXPECT_EQ(Keeper::Static.in(b), kb);
  EXPECT_EQ(Keeper::Static.in(a), ka);
  // Static reads the running world.
  a.makeCurrent();
  EXPECT_EQ(Keeper::Static.get(), ka);
  b.makeCurrent();
  EXPECT_EQ(Keeper::Static.get(), kb);

  // A newer instance replaces the older one; destroying the older one then changes nothing.
  inactiveKeeper->gameObject().setActive(true);
  EXPECT_EQ(Keeper::Static.in(a), inactiveKeeper);
  a.destroy(&ka->gameObject());
  a.frame(1.0f / 60);
  EXPECT_EQ(Keeper::Static.in(a), inactiveKeeper);
  a.destroy(&inactiveKeeper->gameObject());
  a.frame(1.0f / 60);
  EXPECT_EQ(Keeper::Static.in(a), nullptr);
  EXPECT_EQ(Keeper::Static.in(b), kb);
}

TEST(Instances, ProcessRecordsAreMadeOnceAndResetInPlace) {
  ProcessInstances records;
  int made = 0;
  auto make = [&made] {
    ++made;
    return new Record();
  };
  Record& r = records.obtain<Record>(make);
  r.value = 7;
  EXPECT_EQ(&records.obtain<Record>(make), &r);
  EXPECT_EQ(made, 1);
  records.reset();
  EXPECT_EQ(&records.obtain<Record>(make), &r) << "a reference taken before a reset stays valid";
  EXPECT_EQ(r.value, 1);
}
