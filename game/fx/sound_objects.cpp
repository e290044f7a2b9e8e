/*
 * Finds a scene's audio sources by object name and plays, stops or adjusts them. The helpers that
 * take a name share one lookup, so a missing sound is logged there and the call does nothing more.
 */
#include "game/fx/sound_objects.hpp"

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/names.hpp"
#include "game/state/game_manager.hpp"

namespace game {

// Null both when the object is missing and when it carries no audio source; the log line is the
// same.
ef::AudioSource* soundObject(const ef::World& world, std::string_view name) {
  ef::GameObject* obj = world.find(name);
  ef::AudioSource* src = obj ? obj->getComponent<ef::AudioSource>() : nullptr;
  if (!src) ef::log::error("GAME", "no sound object '", name, "' in this scene");
  return src;
}

void playSound(const ef::World& world, std::string_view name) {
  if (ef::AudioSource* s = soundObject(world, name)) s->play();
}

void stopSound(const ef::World& world, std::string_view name) {
  if (ef::AudioSource* s = soundObject(world, name)) s->stop();
}

void unPauseIfSoundOn(ef::World& world) {
  if (GameManager::Instance().sound) world.service<ef::Audio>().setPaused(false);
}

void setBackgroundVolume(const ef::World& world, float volume) {
  if (ef::AudioSource* s = soundObject(world, game::sound::Music)) s->volume = volume;
}

}  // namespace game
