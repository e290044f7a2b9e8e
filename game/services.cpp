/*
 * Finds sound objects by name in the running world on every call, so no pointer is kept across a
 * scene change, and a failed lookup leaves playback and volume untouched.
 */
#include "game/services.hpp"
#include "game/names.hpp"

#include "game/state/game_manager.hpp"

namespace game {

ef::AudioSource* soundObject(std::string_view name) {
  ef::GameObject* obj = ef::world().find(name);
  ef::AudioSource* src = obj ? obj->getComponent<ef::AudioSource>() : nullptr;
  // Covers both cases: no object of that name, and an object without an audio source.
  if (!src) ef::log::error("GAME", "no sound object '", name, "' in this scene");
  return src;
}

void playSound(std::string_view name) {
  if (ef::AudioSource* s = soundObject(name)) s->play();
}

void stopSound(std::string_view name) {
  if (ef::AudioSource* s = soundObject(name)) s->stop();
}

void unPauseIfSoundOn() {
  if (GameManager::Instance().sound) audio().setPaused(false);
}

void setBackgroundVolume(float volume) {
  if (ef::AudioSource* s = soundObject(game::sound::Music)) s->volume = volume;
}

}  // namespace game
