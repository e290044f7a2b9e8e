/*
 * Keeps a single mould choice in the stored dye number and shows it with outlines. At start only
 * the instance whose id matches the stored number draws them; a press stores its own id, clears
 * the outlines of everything in its lists and then marks its own entries. Each instance's lists
 * therefore need to hold all moulds, not just its own.
 */
#include "game/forge/dye_selection.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/render/outline.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

namespace {

bool hasOutline(const ef::GameObject& obj) {
  // An outline being destroyed does not count: a press clears and outlines in one go, and pressing
  // the chosen mould again must still add a new one.
  for (ef::Outline* o : obj.getComponents<ef::Outline>())
    if (!o->destroying()) return true;
  return false;
}

void clearOutlines(const std::vector<ef::Ref<ef::GameObject>>& list) {
  for (auto& obj : list) {
    if (!obj) continue;
    for (ef::Outline* o : obj->getComponents<ef::Outline>())
      if (!o->destroying()) obj->removeComponent(o);
  }
}

void outlineEntry(const std::vector<ef::Ref<ef::GameObject>>& list, int mould, const char* what) {
  // Mould 5 is entry 4, so a shorter list or an empty entry is logged and skipped.
  if (mould < 1 || mould > int(list.size()) || !list[size_t(mould - 1)]) {
    ef::log::error("FORGE", "DyeSelection: no ", what, " for mould ", mould);
    return;
  }
  ef::GameObject& obj = *list[size_t(mould - 1)];
  if (!hasOutline(obj)) obj.addComponent<ef::Outline>();
}

}  // namespace

void DyeSelection::start() {
  if (_PlayerPrefs::GetDyeNumber() == 0) _PlayerPrefs::SetDyeNumber(5);
  int mould = _PlayerPrefs::GetDyeNumber();
  if (id == mould) outline(mould);
}

void DyeSelection::onPointerDown() {
  if (GameManager::Instance().isOverPopup) return;
  ++picks_;
  game::playSound(world(), game::sound::DyeSelection);
  _PlayerPrefs::SetDyeNumber(id);
  clearOutlines(dyes);
  clearOutlines(texts);
  clearOutlines(cylinders);
  outline(id);
}

void DyeSelection::outline(int mould) {
  outlineEntry(dyes, mould, "mould model");
  outlineEntry(texts, mould, "label");
  outlineEntry(cylinders, mould, "stand");
}

// ---------------------------------------------------------------- fields scripts read

const ef::FieldTable* DyeSelection::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<DyeSelection>().add("id", &DyeSelection::id);
  return &table;
}
