/*
 * Switches on the tools that fit the stored mould choice and the bend points of the sword, and
 * hands the single objects to scripts through field tables. The stored choice is read afresh at
 * each switch-on, and its number becomes a list entry or a logged null, so a scene that lacks one
 * tool still shows the other.
 */
#include "game/forge/forge_tools.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "game/state/player_prefs.hpp"

namespace {
// Entry (mould - 1) of a per-mould list, or null (logged) when the scene has none there.
ef::GameObject* mouldEntry(const std::vector<ef::Ref<ef::GameObject>>& list, int mould, const char* what) {
  // The range test comes first and short-circuits, so the index is in bounds by the time the entry
  // itself is tested. With five entries, mould 5 reads entry 4, while 0 and 6 are logged and give
  // null.
  if (mould < 1 || mould > int(list.size()) || !list[size_t(mould - 1)]) {
    ef::log::error("FORGE", "ToolsHandler: no ", what, " for mould ", mould);
    return nullptr;
  }
  return list[size_t(mould - 1)].get();
}
}  // namespace

// ---------------------------------------------------------------- ToolsHandler

void ToolsHandler::onEnable() {
  // The two lookups are independent of each other. Entries of other moulds are left as they are.
  int mould = _PlayerPrefs::GetDyeNumber();
  if (ef::GameObject* h = mouldEntry(anvilHammers, mould, "anvil hammer")) h->setActive(true);
  if (ef::GameObject* d = mouldEntry(dyes, mould, "mould")) d->setActive(true);
}

// ---------------------------------------------------------------- SwordObjects

void SwordObjects::EnableColliders() {
  // A missing point is logged by its zero-based index and the loop goes on, so the points after it
  // still come on.
  for (size_t i = 0; i < colliders.size(); ++i) {
    if (colliders[i])
      colliders[i]->setActive(true);
    else
      ef::log::error("FORGE", "SwordObjects: bend point ", i, " is missing");
  }
}

const ef::OperationTable* SwordObjects::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<SwordObjects>().add("EnableColliders", &SwordObjects::EnableColliders);
  return &table;
}

// ---------------------------------------------------------------- fields scripts read

// The per-mould lists (anvil hammers, moulds, camera positions) and the bend points are lists:
// scripts read the single objects only.
const ef::FieldTable* ToolsHandler::fields() const {
  static const ef::FieldTable fieldTable = ef::FieldTable::of<ToolsHandler>()
                                               .add("table", &ToolsHandler::table)
                                               .add("hammer", &ToolsHandler::hammer)
                                               .add("burner", &ToolsHandler::burner)
                                               .add("mineralsBowl", &ToolsHandler::mineralsBowl)
                                               .add("popup", &ToolsHandler::popup);
  return &fieldTable;
}

const ef::FieldTable* SwordObjects::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<SwordObjects>()
                                          .add("sword", &SwordObjects::sword)
                                          .add("riggedBlade", &SwordObjects::riggedBlade)
                                          .add("blade", &SwordObjects::blade);
  return &table;
}
