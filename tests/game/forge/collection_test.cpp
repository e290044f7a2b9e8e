// The player's progress in the smithy: the sword collection counted as runs end (and after a
// run killed before it was counted), the finished card's reveal, what a sale adds to the goals'
// counts, and the upgrades: bought once with the coins in one write, refused when short or owned,
// kept across a restart, shown in the scene (in training too) without taking a press.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/platform/settings.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/graphic.hpp"
#include "game/forge/sword_collection.hpp"
#include "game/forge/sword_record.hpp"
#include "game/forge/sword_sale.hpp"
#include "game/forge/sword_slots.hpp"
#include "game/forge/upgrades.hpp"
#include "game/state/player_prefs.hpp"
#include "tests/game/forge/forge_scene_fixture.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

class ProgressTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_EQ(play("set pref Policy 1\nset pref ConsentSet 1\nset state Mode 1\n"), 0) << lastError();
  }
  // The end of a forge run in `slot`: the mould chosen, the grade and price the bowl gave.
  void endRun(int slot, int mould, const std::string& grade, int price) {
    ASSERT_EQ(play("set pref Dye " + std::to_string(mould) + "\nset state SwordType " + grade +
                   "\nset state SwordPrice " + std::to_string(price) + "\nset state currentSwordNumber " +
                   std::to_string(slot) + "\ncall StopForge\nframes 2\n"),
              0)
        << lastError();
  }
  void putSlot(int slot, const SwordData& d) {
    sword_tests::writeBytes(data.path() / ("sword.dat" + std::to_string(slot)), sword_record::encode(d));
  }
  ef::Settings& settings() { return world->service<ef::Settings>(); }
  std::string text(const std::string& name) {
    ef::GameObject* g = findAny(name);
    auto* t = g ? g->getComponent<ef::Text>() : nullptr;
    return t ? t->text : "<no " + name + ">";
  }
};

struct ForgedRun {
  int mould;
  const char* grade;
  int price;
};

}  // namespace

TEST_F(ProgressTest, TheCollectionCountsEveryKindForgedWithItsBestPriceAndThePageShowsIt) {
  ASSERT_EQ(play("start SwordMaking\nframes 2"), 0) << lastError();
  // Every mould and every grade, some kinds more than once.
  const ForgedRun runs[] = {{1, "Common", 40}, {1, "Common", 55},   {1, "Common", 30}, {3, "Rare", 88},
                            {5, "Epic", 135},  {2, "Uncommon", 70}, {5, "Epic", 120},  {4, "Common", 35}};
  int slot = 0;
  for (const ForgedRun& r : runs) endRun(++slot, r.mould, r.grade, r.price);
  struct Want {
    int mould;
    const char* grade;
    int count, best;
  };
  for (const Want& w :
       {Want{1, "Common", 3, 55}, Want{3, "Rare", 1, 88}, Want{5, "Epic", 2, 135}, Want{2, "Uncommon", 1, 70},
        Want{4, "Common", 1, 35}, Want{4, "Rare", 0, 0}, Want{1, "Epic", 0, 0}}) {
    SCOPED_TRACE(std::to_string(w.mould) + w.grade);
    EXPECT_EQ(_PlayerPrefs::GetForged(w.mould, w.grade), w.count);
    EXPECT_EQ(_PlayerPrefs::GetBestPrice(w.mould, w.grade), w.best);
  }
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 8) << "the running count is kept as it was";
  ASSERT_EQ(
      play("click BtnCollection\nexpect active CollectionPanel\nexpect text CollectionCount \"5/20\"\n"
           "expect field Card1Common CollectionCard.found true\nexpect field Card1Epic CollectionCard.found false"),
      0)
      << lastError();
  auto part = [&](const char* card, const char* name) -> ef::GameObject* {
    ef::Transform* t = findAny(card) ? findAny(card)->transform().find(name) : nullptr;
    return t ? &t->gameObject() : nullptr;
  };
  auto said = [&](const char* card, const char* name) {
    ef::GameObject* g = part(card, name);
    return g && g->activeInScene() ? g->getComponent<ef::Text>()->text : std::string("<hidden>");
  };
  EXPECT_EQ(said("Card1Common", "Count"), "x3");
  EXPECT_EQ(said("Card1Common", "Best"), "55");
  EXPECT_EQ(said("Card5Epic", "Grade"), "Epic");
  EXPECT_EQ(said("Card4Rare", "Name"), "Claymore") << "an unfound card names its mould";
  EXPECT_EQ(said("Card4Rare", "Best"), "<hidden>");
  EXPECT_EQ(said("Card4Rare", "Grade"), "<hidden>");
  ASSERT_EQ(play("click BtnClosePage\nexpect inactive CollectionPanel"), 0) << lastError();
  // A run's end without a grade of the collection stores the sword but counts no kind.
  endRun(9, 4, "Mithril", 10);
  EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 9);
  EXPECT_EQ(collection::found(), 5);
}

TEST_F(ProgressTest, ARunKilledBeforeItWasCountedIsCountedInTheCollectionOnceAtTheNextStart) {
  ASSERT_EQ(play("start SwordMaking\nframes 2"), 0) << lastError();
  endRun(1, 2, "Rare", 60);
  // Slot 2 written, the counts not: what a kill between the two leaves.
  SwordData d = sword_tests::fullRecord(2, 4, 2, "Epic", 99);
  putSlot(2, d);
  // And one more of the same kind (a count that was behind by two: two in one write).
  putSlot(3, sword_tests::fullRecord(3, 4, 3, "Epic", 80));
  for (int start = 0; start < 2; ++start) {
    restart();
    ASSERT_EQ(play("start SwordMaking\nframes 2"), 0) << lastError();
    EXPECT_EQ(_PlayerPrefs::GetSwordsTotalNumber(), 3);
    EXPECT_EQ(_PlayerPrefs::GetForged(4, "Epic"), 2) << "start " << start;
    EXPECT_EQ(_PlayerPrefs::GetBestPrice(4, "Epic"), 99);
    EXPECT_EQ(_PlayerPrefs::GetForged(2, "Rare"), 1);
  }
}

TEST_F(ProgressTest, TheFinishedCardSaysNewInYourCollectionOnlyForAKindNeverForged) {
  ASSERT_EQ(play("set pref Forged3Rare 2\nstart SwordMaking\nframes 2"), 0) << lastError();
  struct Case {
    int mould;
    const char* grade;
    bool fresh;
  };
  for (const Case& c : {Case{3, "Rare", false}, Case{3, "Epic", true}, Case{1, "Rare", true}}) {
    SCOPED_TRACE(std::to_string(c.mould) + c.grade);
    ASSERT_EQ(play("set pref Dye " + std::to_string(c.mould) + "\nset state SwordType " + c.grade), 0) << lastError();
    ef::GameObject* card = findAny("SwordReady");
    card->setActive(true);
    frames(1);
    EXPECT_EQ(findAny("NewInCollection")->activeInScene(), c.fresh);
    card->setActive(false);
  }
}

TEST_F(ProgressTest, ASaleCountsItsCoinsAndItselfForTheGoalsOnceEvenWhenItsNoteIsReplayed) {
  ASSERT_EQ(play("start SwordMaking\nframes 2"), 0) << lastError();
  endRun(1, 1, "Rare", 60);
  endRun(2, 2, "Epic", 90);
  ASSERT_EQ(play("set pref Coins 10\nframes 40\npress RackSword1\nrelease\nclick SellSword\nframes 2"), 0)
      << lastError();
  EXPECT_EQ(_PlayerPrefs::GetCoins(), 70);
  EXPECT_EQ(_PlayerPrefs::GetCoinsEarned(), 60);
  EXPECT_EQ(_PlayerPrefs::GetSwordsSold(), 1);
  // A note a kill left after the coins were paid: finishing it pays nothing and counts nothing.
  SaleNote n{2, 2, 2, 90, 70, 160};
  ASSERT_EQ(play("set pref Coins 160\nset pref CoinsEarned 150\nset pref SwordsSold 2"), 0);
  std::ofstream(data.path() / kSaleFileName, std::ios::binary) << sword_sale::encode(n);
  restart();
  ASSERT_EQ(play("start SwordMaking\nframes 40\nexpect pref Coins 160\nexpect pref CoinsEarned 150\n"
                 "expect pref SwordsSold 2\nexpect file sale.pending missing\nexpect inactive RackSword2"),
            0)
      << lastError();
}

TEST_F(ProgressTest, AnUpgradeIsBoughtOnceWithItsCoinsInOneWriteRefusedWhenShortOrOwnedAndKept) {
  ASSERT_EQ(play("set pref Coins 60\nstart SwordMaking\nframes 2\nclick BtnUpgrades\nexpect active UpgradesPanel"), 0)
      << lastError();
  struct Step {
    int coins;  // set first (-1: leave)
    int item;
    const char* says;
    int coinsAfter;
    bool owned;
    int saves;  // writes of the stored settings the attempt makes
  };
  const Step steps[] = {
      {-1, 1, "Wall banners costs 100 coins: you need 40 more.", 60, false, 0},
      {250, 1, "Wall banners: yours! Look around the smithy.", 150, true, 1},
      {-1, 1, "You already own the Wall banners.", 150, true, 0},
      {-1, 0, "There is no such upgrade.", 150, true, 0},
      {-1, 12, "There is no such upgrade.", 150, true, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.says);
    if (s.coins >= 0) {
      ASSERT_EQ(play("set pref Coins " + std::to_string(s.coins)), 0);
    }
    int saves = settings().saveCount();
    ASSERT_EQ(play("call BuyUpgrade " + std::to_string(s.item)), 0) << lastError();
    EXPECT_EQ(settings().saveCount(), saves + s.saves) << "the coins and the item go in one write";
    EXPECT_EQ(text("UpgradeMessage"), s.says);
    EXPECT_EQ(_PlayerPrefs::GetCoins(), s.coinsAfter);
    EXPECT_EQ(_PlayerPrefs::GetOwned(1), s.owned ? 1 : 0);
  }
  // The page's own button buys too; an owned item's button gives way to "Owned".
  ASSERT_EQ(play("frames 1\nexpect active Upgrade1\nexpect inactive BuyButton1\nexpect active OwnedTag1\n"
                 "click BuyUpgrade 2\nexpect pref Owned2 0\nexpect pref Coins 150\nexpect text UpgradeCoins \"150\""),
            0)
      << lastError();
  restart();
  ASSERT_EQ(play("start SwordMaking\nframes 2\nexpect active Upgrade1\nexpect inactive Upgrade2\ncall BuyUpgrade 1\n"
                 "expect pref Coins 150\nexpect text UpgradeMessage \"You already own the Wall banners.\""),
            0)
      << lastError();
}

TEST_F(ProgressTest, ASaleACrashLeftHalfDoneIsFinishedBeforeARewardChangesTheCoins) {
  ASSERT_EQ(play("start SwordMaking\nframes 2"), 0) << lastError();
  endRun(1, 3, "Epic", 120);
  // Paid, slot not yet emptied: the balance already reads the note's "after".
  std::ofstream(data.path() / kSaleFileName, std::ios::binary) << sword_sale::encode(SaleNote{1, 1, 3, 120, 30, 150});
  ASSERT_EQ(play("set pref Coins 150"), 0);
  restart();
  // In the main menu nothing has finished the sale yet; a goal's reward waits for it, then lands.
  ASSERT_EQ(
      play("set pref Goal1 1\nstart 0_MainMenu\nframes 1\nexpect file sale.pending exists\nclick BtnGoals\n"
           "click BtnCollectGoal 1\nexpect file sale.pending missing\nexpect pref Coins 200\nexpect pref Goal1 2"),
      0)
      << lastError();
  EXPECT_TRUE(SaveData::readSlot(1).free()) << "the sold sword left its slot";
}

TEST_F(ProgressTest, UpgradesShowOnlyOnceOwnedTakeNoPressAndTheOutfitRunsTheCoursesToo) {
  ASSERT_EQ(play("set pref Owned9 1\nset pref Owned5 1\nstart SwordMaking\nframes 2"), 0) << lastError();
  for (int n = 1; n <= upgrades::count(); ++n) {
    ef::GameObject* u = findAny("Upgrade" + std::to_string(n));
    ASSERT_NE(u, nullptr) << n;
    EXPECT_EQ(u->switchedOn(), n == 9 || n == 5) << n;
    std::vector<ef::GameObject*> todo{u};
    while (!todo.empty()) {
      ef::GameObject* g = todo.back();
      todo.pop_back();
      EXPECT_EQ(g->getComponent<ef::Collider>(), nullptr) << g->name() << " of Upgrade" << n << " would take presses";
      for (ef::Transform* c : g->transform().children()) todo.push_back(&c->gameObject());
    }
  }
  // What a part of the runner (or the room's floor) wears.
  auto wears = [&](const char* shape) {
    for (ef::GameObject* g : world->allObjects()) {
      if (g->name() != shape) continue;
      bool onRunner = false;
      for (ef::Transform* t = &g->transform(); t; t = t->parent())
        onRunner = onRunner || t->gameObject().name() == "Player";
      if (!onRunner && std::string(shape) != "Floor") continue;
      if (auto* r = g->getComponent<ef::Renderer>()) return r->sharedMaterial()->name();
    }
    return std::string("none");
  };
  EXPECT_EQ(wears("TorsoShape"), "Outfit shirt 9");
  EXPECT_EQ(wears("Floor"), "Slate floor");
  // Bought now, the blue clothes go on, but the dearer royal outfit stays on top.
  ASSERT_EQ(play("set pref Coins 400\ncall BuyUpgrade 4\nframes 1\nexpect active Upgrade4"), 0) << lastError();
  EXPECT_EQ(wears("TorsoShape"), "Outfit shirt 9");
  ASSERT_EQ(play("set state Mode 2\nstart Training\nframes 2\nexpect active Upgrade9\nexpect active Upgrade4"), 0)
      << lastError();
  EXPECT_EQ(wears("TorsoShape"), "Outfit shirt 9");
}
