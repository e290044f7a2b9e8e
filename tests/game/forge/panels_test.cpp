// The inventory and shop panels.
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/audio/clips.hpp"
#include "engine/platform/platform.hpp"
#include "game/forge/inventory_shop.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"
#include "tests/support/test_support.hpp"

namespace {

const char* const kInventoryLabels[] = {"tin",   "silver", "copper", "gold", "iron", "daimond",
                                        "steel", "glass",  "CS",     "UCS",  "RS",   "ES"};

class PanelTest : public testing_support::WorldTest {
 protected:
  testing_support::TempDir data;
  InventoryHandler* inventory = nullptr;
  ShopHandler* shop = nullptr;

  void SetUp() override {
    ef::processInstances().reset();  // a fresh process
    world.makeCurrent();
    world.service<ef::Platform>().dataFolder = data.str();
    world.scenes().setBuildList({{"SwordMaking", [this](ef::World& w) { build(w); }}});
    ASSERT_TRUE(world.scenes().loadNow("SwordMaking"));
    frames(1);
  }

  ef::Text* text(const std::string& name) const {
    for (ef::GameObject* g : world.allObjects())
      if (g->name() == name) return g->getComponent<ef::Text>();
    return nullptr;
  }
  bool shown(const char* name) const {
    for (ef::GameObject* g : world.allObjects())
      if (g->name() == name) return g->activeSelf();
    return false;
  }
  int clicks() { return world.service<ef::Audio>().playCount("Click"); }

 private:
  void build(ef::World& w) {
    auto* gps = w.createObject("GamePlay")->addComponent<GamePlayScript>();
    auto* click = w.createObject("Click")->addComponent<ef::AudioSource>();
    click->clip = ef::clips::click();
    gps->click = click;
    w.createObject("AudioSource")->addComponent<ef::AudioSource>();

    ef::GameObject* inv = w.createObject("InventoryPanel");
    inv->setActive(false);
    inventory = inv->addComponent<InventoryHandler>();
    ef::Ref<ef::Text>* fields[] = {&inventory->tin,  &inventory->silver,  &inventory->copper, &inventory->gold,
                                   &inventory->iron, &inventory->daimond, &inventory->steel,  &inventory->glass,
                                   &inventory->CS,   &inventory->UCS,     &inventory->RS,     &inventory->ES};
    for (size_t i = 0; i < 12; ++i)
      *fields[i] = w.createObject(kInventoryLabels[i], &inv->transform())->addComponent<ef::Text>("-");

    ef::GameObject* panel = w.createObject("ShopPanel");
    panel->setActive(false);
    shop = panel->addComponent<ShopHandler>();
    shop->coins = w.createObject("Coins", &panel->transform())->addComponent<ef::Text>();
    shop->buyItemsPopup = w.createObject("BuyPage", &panel->transform());
    shop->buyOutline = w.createObject("BuyOutline", &panel->transform());
    shop->sellItemsPopup = w.createObject("SellPage", &panel->transform());
    shop->sellOutline = w.createObject("SellOutline", &panel->transform());
    shop->sellItemsPopup->setActive(false);
    shop->sellOutline->setActive(false);
  }
};

}  // namespace

TEST_F(PanelTest, AFreshProcessShowsOneOfEveryMineralAndTwoOfEveryGrade) {
  _PlayerPrefs::SetSwordsTotalNumber(7);  // swords made or sold change nothing here
  _PlayerPrefs::SetCoins(300);
  inventory->gameObject().setActive(true);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(text(kInventoryLabels[i])->text, i < 8 ? "1" : "2") << kInventoryLabels[i];

  // Each opening copies the record again.
  GameManager::Instance().GoldMinerals = 5;
  inventory->gameObject().setActive(false);
  inventory->gameObject().setActive(true);
  EXPECT_EQ(text("gold")->text, "5");
}

TEST_F(PanelTest, TheShopShowsTheBalanceAtOpeningAndItsTabsSwitchPages) {
  _PlayerPrefs::SetCoins(40);
  shop->gameObject().setActive(true);
  EXPECT_EQ(text("Coins")->text, "40");
  _PlayerPrefs::SetCoins(100);
  frames(2);
  EXPECT_EQ(text("Coins")->text, "40") << "the label does not follow while the panel is open";

  shop->BtnSellItems();
  EXPECT_TRUE(shown("SellPage") && shown("SellOutline"));
  EXPECT_FALSE(shown("BuyPage") || shown("BuyOutline"));
  shop->gameObject().setActive(false);
  shop->gameObject().setActive(true);
  EXPECT_EQ(text("Coins")->text, "100");
  EXPECT_TRUE(shown("SellPage")) << "reopens on the page it showed last";

  int before = clicks();
  shop->BtnBuyItems();
  shop->BtnBuyItems();
  EXPECT_EQ(clicks(), before + 2);
  EXPECT_TRUE(shown("BuyPage") && shown("BuyOutline"));
  EXPECT_FALSE(shown("SellPage") || shown("SellOutline"));
  EXPECT_NE(shop->operations()->find("BtnBuyItems"), nullptr);
  EXPECT_NE(shop->operations()->find("BtnSellItems"), nullptr);
}
