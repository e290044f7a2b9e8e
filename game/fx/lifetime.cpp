#include "game/fx/lifetime.hpp"

#include "game/state/game_manager.hpp"

void DestroyObject::onEnable() { world().destroy(&gameObject(), time); }

void DestroyObject::onDisable() { world().destroy(&gameObject()); }

void DisableObject::onEnable() {
  callLater("Disable", time, [this] { Disable(); });
}

void DisableObject::Disable() {
  GameManager::Instance().isOverPopup = false;
  gameObject().setActive(false);
}

const ef::OperationTable* DisableObject::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<DisableObject>().add("Disable", &DisableObject::Disable);
  return &table;
}
