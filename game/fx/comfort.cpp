/*
 * Carries the stored comfort settings into the audio, UI and vibration services. Installing
 * applies them once straight away, and later calls reach a service only when a value differs from
 * the one last sent.
 */
#include "game/fx/comfort.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/vibration.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/state/player_prefs.hpp"

// Stored values are percentages, so 80 becomes 0.8. The remembered values start at -1, which makes
// the first call send real settings.
void ComfortSettings::apply() {
  int music = _PlayerPrefs::GetMusicVolume(), effects = _PlayerPrefs::GetEffectsVolume();
  int text = _PlayerPrefs::GetTextScale();
  if (music != music_ || effects != effects_) {
    auto& audio = world().service<ef::Audio>();
    audio.setGroupVolume(ef::AudioGroup::Music, float(music) / 100.0f);
    audio.setGroupVolume(ef::AudioGroup::Effects, float(effects) / 100.0f);
    music_ = music;
    effects_ = effects;
  }
  if (text != text_) {
    world().service<ef::UiSystem>().setTextScale(float(text) / 100.0f);
    text_ = text;
  }
}

namespace game {

void installComfortSettings(ef::World& world) {
  world.service<ComfortSettings>().apply();
  world.service<ef::Vibration>().allowed = [] { return _PlayerPrefs::GetVibration() != 0; };
}

bool reducedMotion() { return _PlayerPrefs::GetReducedMotion() != 0; }
bool gradeMarks() { return _PlayerPrefs::GetGradeMarks() != 0; }

}  // namespace game
