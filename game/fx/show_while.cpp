/*
 * Polls a condition and passes its changes on to scene objects.
 */
#include "game/fx/show_while.hpp"

#include "engine/core/game_object.hpp"

void ShowWhile::update() {
  bool on = condition && condition();
  // last_ starts at -1, matching neither 0 nor 1, so the first update gets through; an unset
  // condition counts as off.
  if (last_ == int(on)) return;
  last_ = int(on);
  for (auto& o : objects)
    if (o) o->setActive(on);
  for (auto& c : components)
    if (c) c->setEnabled(on);
  if (!on && onHidden) onHidden();
}

void HidePanel::BtnClose() {
  if (target) target->setActive(false);
}

const ef::OperationTable* HidePanel::operations() const {
  static const ef::OperationTable table = ef::OperationTable::of<HidePanel>().add("BtnClose", &HidePanel::BtnClose);
  return &table;
}
