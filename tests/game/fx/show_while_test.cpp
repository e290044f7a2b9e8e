// ShowWhile follows its condition, touching its targets only when the answer changes; HidePanel
// hides its target as a button would.
#include "game/fx/show_while.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "tests/support/test_support.hpp"

namespace {

struct Counted : ef::Component {
  int enables = 0;
  void onEnable() override { ++enables; }
};

using ShowWhileTest = testing_support::WorldTest;

TEST_F(ShowWhileTest, TargetsFollowTheConditionAndAreLeftAloneWhileItHolds) {
  bool on = false;
  int hidden = 0;
  ef::GameObject* shown = world.createObject("Shown");
  auto* part = world.createObject("Part")->addComponent<Counted>();
  auto* link = world.createObject("Link")->addComponent<ShowWhile>();
  link->condition = [&] { return on; };
  link->objects.emplace_back(shown);
  link->components.emplace_back(part);
  link->onHidden = [&] { ++hidden; };
  frames(1);
  EXPECT_FALSE(shown->switchedOn()) << "the first frame sets the targets";
  EXPECT_FALSE(part->enabled());
  EXPECT_EQ(hidden, 1);

  // While the answer stays, a target switched by someone else stays as it was put.
  shown->setActive(true);
  frames(3);
  EXPECT_TRUE(shown->switchedOn());
  EXPECT_EQ(hidden, 1);

  on = true;
  frames(1);
  EXPECT_TRUE(part->enabled());
  EXPECT_EQ(part->enables, 2) << "enabled when added, then once more when the condition came true";
  frames(5);
  EXPECT_EQ(part->enables, 2);
  on = false;
  frames(1);
  EXPECT_FALSE(shown->switchedOn());
  EXPECT_FALSE(part->enabled());
  EXPECT_EQ(hidden, 2);

  // A target destroyed meanwhile is passed over; no condition reads false.
  world.destroy(shown);
  link->condition = nullptr;
  on = true;
  frames(2);
  EXPECT_EQ(hidden, 2) << "still false: nothing changed";
}

TEST_F(ShowWhileTest, HidePanelHidesItsTargetAsItsButtonsOperation) {
  ef::GameObject* panel = world.createObject("Panel");
  auto* closer = panel->addComponent<HidePanel>();
  EXPECT_TRUE(closer->invokeOperation("BtnClose")) << "no target yet: nothing to hide, no harm";
  closer->target = panel;
  EXPECT_TRUE(closer->invokeOperation("BtnClose"));
  EXPECT_FALSE(panel->switchedOn());
}

}  // namespace
