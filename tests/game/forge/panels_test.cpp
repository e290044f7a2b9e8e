// The inventory and shop panels.
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/audio/clips.hpp"
#include "engine/platform/platform.hpp"
#include "game/forge/inventory_shop.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"
#include "tests/game/forge/forge_scene_fixture.hpp"

namespace {

// Opens the inventory and shop panels of the loaded forge scene and reads their labels and pages
// by object name. Both panels copy their numbers when they are switched on, so the tests change a
// stored value, then close and reopen the panel to see it. The order of these labels matters: the
// first eight are minerals and the last four are sword grades, and the inventory test picks the
// expected number by index.
const char* const kInventoryLabels[] = {"tin",   "silver", "copper", "gold", "iron", "daimond",
                                        "steel", "glass",  "CS",     "UCS",  "RS",   "ES"};

// The panels as the forge scene builds them.
class PanelTest : public sword_tests::ForgeSceneTest {
 protected:
  InventoryHandler* inventory = nullptr;
  ShopHandler* shop = nullptr;

  void SetUp() override {
    ForgeSceneTest::SetUp();
    load();
    frames(1);
    inventory = comp<InventoryHandler>("InventoryPanel");
    shop = comp<ShopHandler>("ShopPanel");
    ASSERT_TRUE(inventory && shop);
  }

  ef::Text* text(const std::string& name) const { return label(name); }
  // A name that is not found counts as not shown.
  bool shown(const char* name) const {
    ef::GameObject* g = any(name);
    return g && g->switchedOn();
  }
  // A running total, so tests compare it with a count taken beforehand.
  int clicks() { return plays("Click"); }
};

}  // namespace

TEST_F(PanelTest, AFreshProcessShowsOneOfEveryMineralAndTwoOfEveryGrade) {
  _PlayerPrefs::SetSwordsTotalNumber(7);  // swords made or sold change nothing here
  _PlayerPrefs::SetCoins(300);
  inventory->gameObject().setActive(true);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(text(kInventoryLabels[i])->text, i < 8 ? "1" : "2") << kInventoryLabels[i];

  // Each opening copies the record again.
  GameManager::Instance().GoldMinerals = 5;
  // Only the change from off to on copies the record, so the panel has to be closed first.
  inventory->gameObject().setActive(false);
  inventory->gameObject().setActive(true);
  EXPECT_EQ(text("gold")->text, "5");
}

TEST_F(PanelTest, TheShopShowsTheBalanceAtOpeningAndItsTabsSwitchPages) {
  _PlayerPrefs::SetCoins(40);
  shop->gameObject().setActive(true);
  EXPECT_EQ(text("coins")->text, "40");
  _PlayerPrefs::SetCoins(100);
  // Gives the open panel two frames in which it could wrongly pick up the new balance.
  frames(2);
  EXPECT_EQ(text("coins")->text, "40") << "the label does not follow while the panel is open";

  shop->BtnSellItems();
  EXPECT_TRUE(shown("sellItemsPopup") && shown("sellOutline"));
  EXPECT_FALSE(shown("buyItemsPopup") || shown("buyOutline"));
  shop->gameObject().setActive(false);
  shop->gameObject().setActive(true);
  EXPECT_EQ(text("coins")->text, "100");
  EXPECT_TRUE(shown("sellItemsPopup")) << "reopens on the page it showed last";

  int before = clicks();
  shop->BtnBuyItems();
  // The buy page is already showing, yet this second press must click too, hence before + 2.
  shop->BtnBuyItems();
  EXPECT_EQ(clicks(), before + 2);
  EXPECT_TRUE(shown("buyItemsPopup") && shown("buyOutline"));
  EXPECT_FALSE(shown("sellItemsPopup") || shown("sellOutline"));
  // The operations are looked up by these exact names, so renaming one breaks the lookup.
  EXPECT_NE(shop->operations()->find("BtnBuyItems"), nullptr);
  EXPECT_NE(shop->operations()->find("BtnSellItems"), nullptr);
}
