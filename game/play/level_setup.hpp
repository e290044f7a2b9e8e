#pragma once
// Level setup and completion.
//
// ResetVariables clears the level-scoped fields of the game state record when its scene wakes,
// so flags of the previous level never leak into the next.
// (Game_Controller, the scene's player and cameras, is in game_controller.hpp.)
// CheckLevelCompletion relays a cut scene's events: it darkens the cover, reports a win 14 s
// later or a fail.
//
//   fields for scripts: CheckLevelCompletion.cutScene, gameWin

#include <vector>

#include "engine/core/component.hpp"

class ResetVariables : public ef::Component {
 public:
  void wake() override;
};

class CheckLevelCompletion : public ef::Component {
 public:
  ef::Ref<ef::GameObject> cutScene;

  void start() override;
  void SetCutScene();
  void SetFade();
  void GameWin();
  void GameFail();
  void CheckForLevelWin() {}

  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;

 private:
  bool gameWin = false;
};
