#pragma once
// The scene's sound objects, found by name in the caller's world at the moment of use (a
// missing one is logged, not fatal), and the music and pause rules built on them.
//
//   game::playSound(world(), game::sound::Metal), game::stopSound(world(), game::sound::Melting)
//   game::soundObject(world, name)        the audio source on that object, or null (logged)
//   game::unPauseIfSoundOn(world)         un-pauses every source only while sound is switched on
//   game::setBackgroundVolume(world, v)   the background music object ("AudioSource") plays at v

#include <string_view>

namespace ef {
class AudioSource;
class World;
}  // namespace ef

namespace game {

ef::AudioSource* soundObject(const ef::World& world, std::string_view name);
void playSound(const ef::World& world, std::string_view name);
void stopSound(const ef::World& world, std::string_view name);
void unPauseIfSoundOn(ef::World& world);
void setBackgroundVolume(const ef::World& world, float volume);

}  // namespace game
