/*
 * Fills the inventory and shop panels when they are switched on and flips the shop between its buy
 * and sell pages. Mineral and sword counts come from GameManager, while the coins come from the
 * stored preferences. Labels and pages go through small helpers that log a missing object and
 * carry on, so an incomplete scene still shows the rest of its panel.
 */
#include "game/forge/inventory_shop.hpp"

#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

namespace {
constexpr const char* kLog = "FORGE";

// The text is written once per call and does not follow the value afterwards. `what` serves only
// to name the label in the log.
void show(const ef::Ref<ef::Text>& label, int32_t value, const char* what) {
  if (label)
    label->text = std::to_string(value);
  else
    ef::log::error(kLog, "panel label '", what, "' missing in this scene");
}

void setShown(const ef::Ref<ef::GameObject>& obj, bool on, const char* what) {
  if (obj)
    obj->setActive(on);
  else
    ef::log::error(kLog, "ShopHandler: no ", what, " in this scene");
}

void playClick() {
  // Without a GamePlayScript the click is skipped silently, and the page still changes.
  if (GamePlayScript::Static) GamePlayScript::Static->playClick();
}
}  // namespace

void InventoryHandler::onEnable() {
  // The counts are a snapshot taken at switch-on. Nothing here refreshes them while the panel
  // stays open, so a later change shows at the next switch-on.
  const GameManager& gm = GameManager::Instance();
  show(tin, gm.TinMinerals, "tin");
  show(silver, gm.SilverMinerals, "silver");
  show(copper, gm.CopperMinerals, "copper");
  show(gold, gm.GoldMinerals, "gold");
  show(iron, gm.IronMinerals, "iron");
  show(daimond, gm.DaimondMinerals, "daimond");
  show(steel, gm.SteelMinerals, "steel");
  show(glass, gm.GlassMinerals, "glass");
  show(CS, gm.CommonSwords, "CS");
  show(UCS, gm.UnCommonSwords, "UCS");
  show(RS, gm.RareSwords, "RS");
  show(ES, gm.EpicSwords, "ES");
}

// The tabs are left as they were: the panel reopens on the page it showed last.
void ShopHandler::onEnable() { show(coins, _PlayerPrefs::GetCoins(), "coins"); }

// Sets both pages and both outlines, whatever was shown before, so the result does not depend on
// the previous tab. Pressing the tab that is already open leaves it open and only clicks again. A
// page or outline added here needs its counterpart in BtnSellItems.
void ShopHandler::BtnBuyItems() {
  playClick();
  setShown(sellItemsPopup, false, "sell page");
  setShown(sellOutline, false, "sell outline");
  setShown(buyItemsPopup, true, "buy page");
  setShown(buyOutline, true, "buy outline");
}

// The mirror of BtnBuyItems: the buy side goes off before the sell side comes on.
void ShopHandler::BtnSellItems() {
  playClick();
  setShown(buyItemsPopup, false, "buy page");
  setShown(buyOutline, false, "buy outline");
  setShown(sellItemsPopup, true, "sell page");
  setShown(sellOutline, true, "sell outline");
}

const ef::OperationTable* ShopHandler::operations() const {
  static const ef::OperationTable table = ef::OperationTable::of<ShopHandler>()
                                              .add("BtnBuyItems", &ShopHandler::BtnBuyItems)
                                              .add("BtnSellItems", &ShopHandler::BtnSellItems);
  return &table;
}

// ---------------------------------------------------------------- fields scripts read

const ef::FieldTable* InventoryHandler::fields() const {
  // Built on the first call and shared by every InventoryHandler, which works because the entries
  // are member pointers and not values of one object.
  static const ef::FieldTable table = ef::FieldTable::of<InventoryHandler>()
                                          .add("tin", &InventoryHandler::tin)
                                          .add("silver", &InventoryHandler::silver)
                                          .add("copper", &InventoryHandler::copper)
                                          .add("gold", &InventoryHandler::gold)
                                          .add("iron", &InventoryHandler::iron)
                                          .add("daimond", &InventoryHandler::daimond)
                                          .add("steel", &InventoryHandler::steel)
                                          .add("glass", &InventoryHandler::glass)
                                          .add("CS", &InventoryHandler::CS)
                                          .add("UCS", &InventoryHandler::UCS)
                                          .add("RS", &InventoryHandler::RS)
                                          .add("ES", &InventoryHandler::ES);
  return &table;
}

const ef::FieldTable* ShopHandler::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<ShopHandler>()
                                          .add("buyItemsPopup", &ShopHandler::buyItemsPopup)
                                          .add("buyOutline", &ShopHandler::buyOutline)
                                          .add("sellItemsPopup", &ShopHandler::sellItemsPopup)
                                          .add("sellOutline", &ShopHandler::sellOutline)
                                          .add("coins", &ShopHandler::coins);
  return &table;
}
