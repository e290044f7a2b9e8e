#include "game/play/level_setup.hpp"

#include "engine/render/render_world.hpp"
#include "engine/ui/canvas.hpp"
#include "game/play/game_play_script.hpp"
#include "game/screens/fade_script.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

void ResetVariables::wake() {
  GameManager& gm = GameManager::Instance();
  gm.gameover = false;
  gm.win = false;
  gm.timeover = false;
  gm.Fade = false;
  gm.MobileControls = true;
  gm.isHammerPicked = false;
  gm.startMelting = false;
  gm.StraightSwordCounter = 0;
  gm.SwordPrice = 0;
  gm.dummyDyeNumber = 0;
  gm.dummySwordNumber = 0;
  gm.dummySwordPrice = 0;
  gm.dummySwordid = 0;
  gm.currentSwordNumber = 0;
  gm.SwordType.reset();
  gm.dummySwordType.reset();
  gm.dummySwordBool = false;
  gm.isOverPopup = false;
}

// ---------------------------------------------------------------- Game_Controller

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

// ---------------------------------------------------------------- CheckLevelCompletion

void CheckLevelCompletion::start() { gameWin = false; }

static void setControllerCanvas(bool on) {
  GamePlayScript* gp = GamePlayScript::Static;
  if (!gp || !gp->canvas) return;
  if (auto* c = gp->canvas->getComponent<ef::Canvas>()) c->setEnabled(on);
}

static void setFadeAlpha(float a) {
  FadeScript* f = FadeScript::Static;
  if (!f || !f->fadeImg) return;
  if (auto* cg = f->fadeImg->getComponent<ef::CanvasGroup>()) cg->alpha = a;
}

void CheckLevelCompletion::SetCutScene() {
  setControllerCanvas(false);
  if (cutScene) cutScene->setActive(true);
  callLater("GameWin", 14.0f, [this] { GameWin(); });
}

void CheckLevelCompletion::SetFade() { setFadeAlpha(1); }

void CheckLevelCompletion::GameWin() {
  if (GameManager::Instance().gameover) return;
  setFadeAlpha(0);
  if (cutScene) cutScene->setActive(false);
  setControllerCanvas(true);
  if (GamePlayScript::Static) GamePlayScript::Static->LevelWin();
}

void CheckLevelCompletion::GameFail() {
  if (!GameManager::Instance().win && GamePlayScript::Static) GamePlayScript::Static->LevelFail();
}

const ef::OperationTable* CheckLevelCompletion::operations() const {
  static const ef::OperationTable table = ef::OperationTable::of<CheckLevelCompletion>()
                                              .add("SetCutScene", &CheckLevelCompletion::SetCutScene)
                                              .add("SetFade", &CheckLevelCompletion::SetFade)
                                              .add("GameWin", &CheckLevelCompletion::GameWin)
                                              .add("GameFail", &CheckLevelCompletion::GameFail);
  return &table;
}
