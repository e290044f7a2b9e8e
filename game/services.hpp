#pragma once
// Shorthands the game's components use to reach the platform services of the running world,
// and the sound objects found by name at the moment of use.
//
//   game::ads(), game::vibration(), game::audio(), game::app(), game::platform()
//   game::playSound(game::sound::Metal), game::stopSound(game::sound::Melting)   a missing object is logged, not fatal

#include <string_view>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/settings.hpp"
#include "engine/platform/vibration.hpp"
#include "game/names.hpp"

namespace game {

inline ef::Ads& ads() { return ef::world().service<ef::Ads>(); }
inline ef::Vibration& vibration() { return ef::world().service<ef::Vibration>(); }
inline ef::Audio& audio() { return ef::world().service<ef::Audio>(); }
inline ef::AppServices& app() { return ef::world().service<ef::AppServices>(); }
inline ef::Settings& settings() { return ef::world().service<ef::Settings>(); }

// The audio source on the scene object of that name, or null (logged) when there is none.
ef::AudioSource* soundObject(std::string_view name);
void playSound(std::string_view name);
void stopSound(std::string_view name);
// Un-pauses every source only while the player has sound switched on.
void unPauseIfSoundOn();
// The background music object ("AudioSource") gets this volume.
void setBackgroundVolume(float volume);

}  // namespace game
