#pragma once
// Game_Controller: publishes the play scene's player and cameras (forge and training both reach
// them through Game_Controller::Static) and, in training mode, activates the chosen level's
// layout, puts the player on its start marker and turns the sky. A stored level outside 1 to 10
// is refused (logged) and level 1 is played and stored instead.
//
//   Game_Controller::levelToPlay()   the training level a Training scene plays (1 to 10)
//
//   fields for scripts: player, mainCamera, forgeCamera, Static (LPlay and levelPositions, lists,
//   are not readable)

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/singleton.hpp"
#include "engine/math/math.hpp"

class Game_Controller : public ef::Singleton<Game_Controller> {
 public:
  std::vector<ef::Ref<ef::GameObject>> LPlay;           // one layout per level
  std::vector<ef::Ref<ef::GameObject>> levelPositions;  // one start marker per level
  ef::Ref<ef::GameObject> player;
  ef::Ref<ef::GameObject> mainCamera;
  ef::Ref<ef::GameObject> forgeCamera;

  [[nodiscard]] static int levelToPlay();

  void wake() override;
  void start() override;
  void fixedStep() override;

  const ef::FieldTable* fields() const override;

 private:
  void MovePlayer(ef::GameObject* obj, const ef::Vec3& pos, const ef::Vec3& rot);
};
