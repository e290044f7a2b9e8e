// Scene loads: old scene destroyed at the end of the frame, kept objects survive, background
// loads progress over frames and then switch.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::Recorder;
using testing_support::WorldTest;

namespace {
// Each hook appends "label.hook" to one shared recorder, so the order of calls across objects
// reads as a single list.
struct Tracker : Component {
  Recorder* rec = nullptr;
  std::string label;
  void wake() override { rec->add(label + ".wake"); }
  void start() override { rec->add(label + ".start"); }
  void onDisable() override { rec->add(label + ".disable"); }
  void onDestroy() override { rec->add(label + ".destroy"); }
};
}  // namespace

// The recorder must outlive the world: the world's teardown runs hooks that record.
struct RecorderHolder {
  Recorder rec;
};
// Bases are destroyed in reverse order of listing, so RecorderHolder must stay ahead of WorldTest.
class SceneTest : public RecorderHolder, public WorldTest {
 protected:
  void SetUp() override {
    auto make = [this](const std::string& label) {
      // The label is captured by value because the builder runs on later loads, after make has
      // returned.
      return [this, label](World& w) {
        auto* t = w.createObject(label)->addComponent<Tracker>();
        // Set only after addComponent returns, so wake has to run later than that call, or it
        // would use a null rec.
        t->rec = &rec;
        t->label = label;
      };
    };
    // The position in this list is the build index: First is 0, Second is 1.
    world.scenes().setBuildList({{"First", make("first")}, {"Second", make("second")}});
  }
};

TEST_F(SceneTest, LoadSwitchesAtTheEndOfTheFrameDestroyingTheOldScene) {
  world.scenes().loadNow("First");
  frames(1);
  // Drops the first scene's wake and start, leaving only what the switch records.
  rec.clear();
  EXPECT_TRUE(world.scenes().load("Second"));
  EXPECT_EQ(world.scenes().activeName(), "First");
  frames(1);
  EXPECT_EQ(world.scenes().activeName(), "Second");
  EXPECT_EQ(world.scenes().activeIndex(), 1);
  // The old scene is torn down before the new one wakes, and start waits for the next frame.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"first.disable", "first.destroy", "second.wake"}));
  EXPECT_EQ(world.find("first"), nullptr);
  frames(1);
  EXPECT_EQ(rec.events.back(), "second.start");
}

TEST_F(SceneTest, KeptObjectSurvivesLoadsAndReloadOfSameSceneMakesFreshObjects) {
  world.scenes().loadNow("First");
  auto* keeper = world.createObject("Music");
  world.keepAcrossLoads(keeper);
  GameObject* before = world.find("first");
  world.scenes().load(0);
  frames(1);
  EXPECT_EQ(world.find("Music"), keeper);
  GameObject* after = world.find("first");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(world.scenes().activeName(), "First");
  (void)before;
  // An old "first" that outlived the reload would make this 3.
  EXPECT_EQ(world.findAllWithTag("Untagged").size(), 2u) << "one scene object and the keeper";
}

TEST_F(SceneTest, BackgroundLoadProgressesOverFramesThenSwitches) {
  world.scenes().loadNow("First");
  auto op = world.scenes().loadAsync("Second");
  ASSERT_TRUE(op);
  EXPECT_FLOAT_EQ(op->progress(), 0.0f);
  std::vector<float> seen;
  int framesUntilSwitch = 0;
  // The cap of 100 ends the loop if the switch never comes.
  while (world.scenes().activeName() == "First" && framesUntilSwitch < 100) {
    frames(1);
    ++framesUntilSwitch;
    seen.push_back(op->progress());
    // Also checked after the frame that switches, so progress stays below 1 even though isDone is
    // then true.
    EXPECT_LT(op->progress(), 1.0f);
  }
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(world.scenes().activeName(), "Second");
  EXPECT_GE(framesUntilSwitch, 3) << "progress grows over several frames";
  EXPECT_LT(framesUntilSwitch, 30) << "well under half a second";
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndNothingChanges) {
  world.scenes().loadNow("First");
  LogCapture cap;
  EXPECT_FALSE(world.scenes().load("Nowhere"));
  EXPECT_FALSE(world.scenes().load(7));
  EXPECT_EQ(world.scenes().loadAsync("Nowhere"), nullptr);
  // Gives a wrongly queued load time to show itself.
  frames(2);
  EXPECT_EQ(world.scenes().activeName(), "First");
  // One from load and one from loadAsync; the bad index has its own message.
  EXPECT_EQ(cap.count("unknown scene"), 2);
  EXPECT_TRUE(cap.contains("no scene at build index 7"));
}
