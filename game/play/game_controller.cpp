#include "game/play/game_controller.hpp"

#include "engine/render/render_world.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

namespace {
// The chosen training level's entry of a per-level array, or null (logged) when out of range.
ef::GameObject* levelEntry(const std::vector<ef::Ref<ef::GameObject>>& list, const char* what) {
  int level = _PlayerPrefs::GetM2CurrentLevelNumber();
  if (level < 1 || level > int(list.size()) || !list[size_t(level - 1)]) {
    ef::log::error("GAME", "Game_Controller: no ", what, " for level ", level);
    return nullptr;
  }
  return list[size_t(level - 1)].get();
}
}  // namespace

void Game_Controller::wake() {
  if (GameManager::Instance().Mode != 2) return;
  if (ef::GameObject* marker = levelEntry(levelPositions, "start marker"))
    MovePlayer(player.get(), marker->transform().localPosition(), marker->transform().localEulerAngles());
}

void Game_Controller::MovePlayer(ef::GameObject* obj, const ef::Vec3& pos, const ef::Vec3& rot) {
  if (!obj) return;
  obj->transform().setLocalPosition(pos);
  obj->transform().setEulerAngles(rot);
}

void Game_Controller::start() {
  if (GameManager::Instance().Mode != 2) return;
  if (ef::GameObject* layout = levelEntry(LPlay, "layout")) layout->setActive(true);
}

void Game_Controller::fixedStep() {
  if (GameManager::Instance().Mode != 2) return;
  auto& sky = world().service<ef::RenderWorld>().settings().skybox;
  if (sky) sky->setFloat("_Rotation", float(world().time().time()));
}
