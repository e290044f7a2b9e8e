/*
 * Works on shared singletons more than on state of its own: one component puts the game state
 * record back to its level-start values, the other drives the cut scene, the fade cover and the
 * play script. The win path runs from SetCutScene, which hides the play canvas, shows the cut
 * scene and schedules GameWin; GameWin then reverses both and hands over to LevelWin. The record's
 * gameover and win flags decide whether a late win or fail still goes through.
 */
#include "game/play/level_setup.hpp"

#include "engine/core/fields.hpp"
#include "engine/ui/canvas.hpp"
#include "game/play/game_play_script.hpp"
#include "game/screens/fade_script.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

void ResetVariables::wake() {
  // Fields not named below, such as sound, Mode and the mineral and sword counts, keep their
  // values from level to level. MobileControls is the one flag that starts as true.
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

// ---------------------------------------------------------------- CheckLevelCompletion

void CheckLevelCompletion::start() { gameWin = false; }

static void setControllerCanvas(bool on) {
  GamePlayScript* gp = GamePlayScript::Static;
  if (!gp || !gp->canvas) return;
  // Only the Canvas component is switched; the object's own active state is not touched here.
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
  // GameWin tests gameover when the delay ends, not now, so a loss recorded during the 14 seconds
  // suppresses the win.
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
  // A win already in the record takes precedence, so a fail event that arrives after it is
  // dropped.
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

const ef::FieldTable* CheckLevelCompletion::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<CheckLevelCompletion>()
                                          .add("cutScene", &CheckLevelCompletion::cutScene)
                                          .add("gameWin", &CheckLevelCompletion::gameWin);
  return &table;
}
