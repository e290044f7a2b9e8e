#include "game/forge/forge_tools.hpp"

#include "game/state/player_prefs.hpp"

namespace {
// Entry (mould - 1) of a per-mould list, or null (logged) when the scene has none there.
ef::GameObject* mouldEntry(const std::vector<ef::Ref<ef::GameObject>>& list, int mould, const char* what) {
  if (mould < 1 || mould > int(list.size()) || !list[size_t(mould - 1)]) {
    ef::log::error("FORGE", "ToolsHandler: no ", what, " for mould ", mould);
    return nullptr;
  }
  return list[size_t(mould - 1)].get();
}
}  // namespace

// ---------------------------------------------------------------- ToolsHandler

void ToolsHandler::onEnable() {
  int mould = _PlayerPrefs::GetDyeNumber();
  if (ef::GameObject* h = mouldEntry(anvilHammers, mould, "anvil hammer")) h->setActive(true);
  if (ef::GameObject* d = mouldEntry(dyes, mould, "mould")) d->setActive(true);
}

// ---------------------------------------------------------------- SwordObjects

void SwordObjects::EnableColliders() {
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
