#include "game/play/game_controller.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/math/math.hpp"
#include "engine/render/render_world.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

namespace {
constexpr int kLevels = 10;

// The training level to play, stored back when it had to change. A first visit stores level 1
// as the level selection would; a stored number outside 1 to 10 is refused (logged) and level 1
// is played instead, so a course is never empty.
int chosenLevel() {
  if (_PlayerPrefs::GetM2LevelNumber() == 0) _PlayerPrefs::SetM2LevelNumber(1);
  int stored = _PlayerPrefs::GetM2CurrentLevelNumber();
  int level = Game_Controller::levelToPlay();
  if (level != stored) {
    if (stored != 0)
      ef::log::error("GAME", "Game_Controller: there is no training level ", stored, "; playing level 1");
    _PlayerPrefs::SetM2CurrentLevelNumber(level);
  }
  return level;
}

// The chosen level's entry of a per-level array, or null (logged) when the scene lacks it.
ef::GameObject* levelEntry(const std::vector<ef::Ref<ef::GameObject>>& list, int level, const char* what) {
  if (level < 1 || level > int(list.size()) || !list[size_t(level - 1)]) {
    ef::log::error("GAME", "Game_Controller: no ", what, " for level ", level);
    return nullptr;
  }
  return list[size_t(level - 1)].get();
}
}  // namespace

int Game_Controller::levelToPlay() {
  int level = _PlayerPrefs::GetM2CurrentLevelNumber();
  return level >= 1 && level <= kLevels ? level : 1;
}

void Game_Controller::wake() {
  if (GameManager::Instance().Mode != 2) return;
  if (ef::GameObject* marker = levelEntry(levelPositions, chosenLevel(), "start marker"))
    MovePlayer(player.get(), marker->transform().localPosition(), marker->transform().localEuler());
}

void Game_Controller::MovePlayer(ef::GameObject* obj, const ef::Vec3& pos, const ef::Vec3& rot) {
  if (!obj) return;
  obj->transform().setLocalPosition(pos);
  obj->transform().setEulerAngles(rot);
}

void Game_Controller::start() {
  if (GameManager::Instance().Mode != 2) return;
  if (ef::GameObject* layout = levelEntry(LPlay, chosenLevel(), "layout")) layout->setActive(true);
}

void Game_Controller::fixedStep() {
  if (GameManager::Instance().Mode != 2) return;
  auto& sky = world().service<ef::RenderWorld>().settings().skybox;
  if (sky) sky->setFloat("_Rotation", float(world().time().time()));
}

const ef::FieldTable* Game_Controller::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<Game_Controller>()
          .add("player", &Game_Controller::player)
          .add("mainCamera", &Game_Controller::mainCamera)
          .add("forgeCamera", &Game_Controller::forgeCamera)
          .add("Static", [](const Game_Controller& g) { return Game_Controller::Static.in(g.world()); });
  return &table;
}
