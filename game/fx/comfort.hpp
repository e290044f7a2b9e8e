#pragma once
// The player's comfort and access settings at work (the stored keys are _PlayerPrefs'):
//
// ComfortSettings, a world service the set-up installs (installComfortSettings): at the start of
//   every frame it brings the engine in line with what is stored, so a change from the settings
//   panel, a script's `set pref` or a restart all take effect the same way:
//     music volume   -> the Music group of sound sources (the background music)
//     effects volume -> the Effects group (every other sound, ambience included)
//     text size      -> the UI's text scale
//   and the vibration service asks, at each request, whether vibration is on.
// The rest are read where they act: game::reducedMotion() (no screen shake, gentler pulses and
// slides), game::gradeMarks() (each grade's shape and letter beside its colour), the stick and
// look pad's sides (HandedLayout) and the training ghost (Ghost).

#include "engine/core/subsystem.hpp"

namespace ef {
class World;
}

class ComfortSettings : public ef::Subsystem {
 public:
  void beginFrame() override { apply(); }
  void apply();

 private:
  int music_ = -1, effects_ = -1, text_ = -1;
};

namespace game {

void installComfortSettings(ef::World& world);
[[nodiscard]] bool reducedMotion();
[[nodiscard]] bool gradeMarks();

}  // namespace game
