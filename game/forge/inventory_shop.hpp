#pragma once
// The forge's two information panels, refreshed each time they are switched on.
//
// InventoryHandler writes the state record's eight mineral counts and four sword-grade counts
// into its twelve labels. ShopHandler writes the stored coin balance into `coins`; its two tabs
// switch between the buy page and the sell page with their outlines. Neither changes a value.
//
//   ShopHandler::BtnBuyItems() / BtnSellItems()     bound to the tab buttons

#include "engine/core/component.hpp"
#include "engine/ui/graphic.hpp"

class InventoryHandler : public ef::Component {
 public:
  ef::Ref<ef::Text> tin;
  ef::Ref<ef::Text> silver;
  ef::Ref<ef::Text> copper;
  ef::Ref<ef::Text> gold;
  ef::Ref<ef::Text> iron;
  ef::Ref<ef::Text> daimond;
  ef::Ref<ef::Text> steel;
  ef::Ref<ef::Text> glass;
  ef::Ref<ef::Text> CS;
  ef::Ref<ef::Text> UCS;
  ef::Ref<ef::Text> RS;
  ef::Ref<ef::Text> ES;

  void onEnable() override;
  const ef::FieldTable* fields() const override;
};

class ShopHandler : public ef::Component {
 public:
  ef::Ref<ef::GameObject> buyItemsPopup;
  ef::Ref<ef::GameObject> buyOutline;
  ef::Ref<ef::GameObject> sellItemsPopup;
  ef::Ref<ef::GameObject> sellOutline;
  ef::Ref<ef::Text> coins;

  void onEnable() override;

  void BtnBuyItems();
  void BtnSellItems();
  const ef::FieldTable* fields() const override;

  const ef::OperationTable* operations() const override;
};
