#pragma once
// The in-level interface shared by both play scenes: the heads-up canvas with the gameplay
// controller and its panels at their indices, the loading panel, the transparent full-screen
// input swallower (over the controls, under the panels), the fade cover, and the scene-start
// reset.
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace ef {
class Text;
}
class GamePlayScript;
class FadeScript;
class RunResult;
class SettingsPanel;

namespace scenes {

enum class PlayMode { Forge, Training };

struct PlayHud {
  GamePlayScript* controller = nullptr;
  FadeScript* fade = nullptr;
  ef::GameObject* canvas = nullptr;          // the heads-up canvas (controller's `canvas`)
  ef::GameObject* hudRoot = nullptr;         // where mode-specific controls go
  ef::GameObject* helpPanel = nullptr;       // forge: panel 6
  ef::GameObject* inventoryPanel = nullptr;  // forge: panel 7
  ef::GameObject* shopPanel = nullptr;       // forge: panel 8
  std::vector<RunResult*> results;           // training: the run's result on panels 2 and 3
  SettingsPanel* settings = nullptr;         // the settings popup the pause panel opens
  ef::GameObject* toast = nullptr;           // "GoalToast", over the panels, under the loading panel
  ef::Text* toastText = nullptr;
};

// Builds the interface; call after the scene's cameras and player exist.
PlayHud buildPlayHud(ef::World& w, PlayMode mode);

// The on-screen stick ("Stick", bottom left) and look pad ("LookPad", bottom right) under one
// object "joystick" in `hud`; returns that object.
ef::GameObject* mobileControls(ef::GameObject& hud);

}  // namespace scenes
