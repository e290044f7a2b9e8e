#pragma once
// Level setup and completion.
//
// ResetVariables clears the level-scoped fields of the game state record when its scene wakes,
// so flags of the previous level never leak into the next.
// Game_Controller publishes the scene's player and cameras and, in training mode, activates the
// chosen level's layout, puts the player on its start marker and turns the sky.
// CheckLevelCompletion relays a cut scene's events: it darkens the cover, reports a win 14 s
// later or a fail.

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/singleton.hpp"

class ResetVariables : public ef::Component {
 public:
  void wake() override;
};

class Game_Controller : public ef::Singleton<Game_Controller> {
 public:
  std::vector<ef::Ref<ef::GameObject>> LPlay;           // one layout per level
  std::vector<ef::Ref<ef::GameObject>> levelPositions;  // one start marker per level
  ef::Ref<ef::GameObject> player;
  ef::Ref<ef::GameObject> mainCamera;
  ef::Ref<ef::GameObject> forgeCamera;

  void wake() override;
  void start() override;
  void fixedStep() override;

 private:
  void MovePlayer(ef::GameObject* obj, const ef::Vec3& pos, const ef::Vec3& rot);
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

 private:
  bool gameWin = false;
};
