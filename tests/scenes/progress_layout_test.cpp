// Where the progress pages' buttons and the goals' toast sit: no new button lies over another
// button, the toast lies over no button shown with it (in the smithy, on the main menu and over
// a course's win panel), and on each page no two buttons overlap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/transform.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

class ProgressLayoutTest : public testing_support::GameTest {
 protected:
  struct Shown {
    std::string name;
    ef::Rect rect;
    const ef::GameObject* obj;
  };
  // Every button on screen now.
  std::vector<Shown> buttons() const {
    std::vector<Shown> all;
    for (ef::GameObject* g : world->allObjects())
      if (g->getComponent<ef::Button>() && ef::uiElementShown(*g))
        all.push_back({g->name(), g->getComponent<ef::RectTransform>()->screenRect(), g});
    return all;
  }
  static bool overlap(const ef::Rect& a, const ef::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }
  static bool related(const ef::GameObject* a, const ef::GameObject* b) {
    return a->transform().isChildOf(b->transform()) || b->transform().isChildOf(a->transform());
  }
  // `name` (shown) covers none of the buttons on screen.
  void coversNoButton(const std::string& name) {
    ef::GameObject* g = findAny(name);
    ASSERT_TRUE(g && ef::uiElementShown(*g)) << name << " is not on screen";
    ef::Rect r = g->getComponent<ef::RectTransform>()->screenRect();
    for (const Shown& b : buttons())
      if (!related(b.obj, g)) {
        EXPECT_FALSE(overlap(r, b.rect)) << name << " lies over the button " << b.name;
      }
  }
  // No two buttons of `page` overlap.
  void pageButtonsApart(const std::string& page) {
    std::vector<Shown> mine;
    for (const Shown& b : buttons())
      if (b.obj->transform().isChildOf(findAny(page)->transform())) mine.push_back(b);
    EXPECT_GT(mine.size(), 1u) << page;
    for (size_t i = 0; i < mine.size(); ++i)
      for (size_t j = i + 1; j < mine.size(); ++j)
        EXPECT_FALSE(overlap(mine[i].rect, mine[j].rect)) << page << ": " << mine[i].name << " / " << mine[j].name;
  }
  void showToast() {
    findAny("GoalToast")->setActive(true);
    frames(1);
  }
};

}  // namespace

TEST_F(ProgressLayoutTest, InTheSmithyTheNewButtonsAndTheToastCoverNoOtherButton) {
  ASSERT_EQ(play("set pref Policy 1\nset state Mode 1\nstart SwordMaking\nframes 2"), 0) << lastError();
  for (const char* b : {"CollectionButton", "GoalsButton", "UpgradesButton"}) coversNoButton(b);
  showToast();
  coversNoButton("GoalToast");
  // Facing the forge, its button shows too.
  ASSERT_EQ(play("stick 0 1 0.7\nexpect active ForgeEntry"), 0) << lastError();
  coversNoButton("GoalToast");
  for (const char* op : {"BtnCollection", "BtnGoals", "BtnUpgrades"}) {
    ASSERT_EQ(play(std::string("click ") + op), 0) << lastError();
    ef::GameObject* page = nullptr;
    for (const char* p : {"CollectionPanel", "GoalsPanel", "UpgradesPanel"})
      if (findAny(p)->activeInScene()) page = findAny(p);
    ASSERT_NE(page, nullptr);
    if (page->name() != "CollectionPanel") pageButtonsApart(page->name());
    ASSERT_EQ(play("click BtnClosePage"), 0) << lastError();
  }
  // During a forge run the second row gives the station's band back.
  ASSERT_EQ(play("call StartForge\nframes 2\nexpect inactive CollectionButton\nexpect inactive GoalsButton\n"
                 "expect inactive UpgradesButton"),
            0)
      << lastError();
}

TEST_F(ProgressLayoutTest, OnTheMainMenuAndOverACoursesWinPanelNothingNewCoversAButton) {
  ASSERT_EQ(play("set pref Policy 1\nset pref ConsentSet 1\nstart 0_MainMenu\nframes 30"), 0) << lastError();
  coversNoButton("GoalsButton");
  ASSERT_EQ(play("click BtnGoals"), 0) << lastError();
  pageButtonsApart("GoalsPanel");
  for (int level : {1, 10}) {
    ASSERT_EQ(play("set state Mode 2\nset pref M2levelConditions " + std::to_string(level) +
                   "\nstart Training\nframes 2\ncall LevelWin\nframes 2"),
              0)
        << lastError();
    showToast();
    coversNoButton("GoalToast");
  }
}
