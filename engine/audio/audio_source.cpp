/*
 * Lets a component start, hold and stop one voice, with voice_ at 0 meaning it has none. Starting
 * and stopping go through Audio, which keeps the list of sounding sources; pausing and queries use
 * its back end directly with the voice id. Being disabled or destroyed gives the voice back.
 */
#include "engine/audio/audio_source.hpp"

#include "engine/core/fields.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace ef {
namespace {
Audio* audioOf(const Component& c) { return c.world().findService<Audio>(); }
}  // namespace

void AudioSource::play() {
  if (!clip) {
    log::warn("AUDIO", "\"", name(), "\" has no clip to play");
    return;
  }
  if (!liveAndEnabled()) {
    log::warn("AUDIO", "\"", name(), "\" cannot play while switched off");
    return;
  }
  world().service<Audio>().play(*this);
}

void AudioSource::stop() {
  if (voice_ == 0) return;
  if (Audio* a = audioOf(*this)) a->release(*this);
}

void AudioSource::pause() {
  if (voice_ == 0 || paused_) return;
  // Kept here as well as in the back end, because setBackend() passes it to start() so that a
  // paused source stays held on the new device.
  paused_ = true;
  if (Audio* a = audioOf(*this)) a->backend().setHeld(voice_, true);
}

void AudioSource::unPause() {
  if (voice_ == 0 || !paused_) return;
  paused_ = false;
  if (Audio* a = audioOf(*this)) a->backend().setHeld(voice_, false);
}

bool AudioSource::isPlaying() const {
  // A global pause leaves paused_ alone, so a source it holds still counts as playing.
  if (voice_ == 0 || paused_) return false;
  Audio* a = audioOf(*this);
  return a && a->backend().active(voice_);
}

double AudioSource::time() const {
  if (voice_ == 0) return 0;
  Audio* a = audioOf(*this);
  return a ? a->backend().position(voice_) : 0.0;
}

void AudioSource::onEnable() {
  // Without the clip check, play() would log a warning each time such a source is enabled with no
  // clip.
  if (playWhenEnabled && clip) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

const FieldTable* AudioSource::fields() const {
  static const FieldTable table = FieldTable::of<AudioSource>()
                                      .add("volume", &AudioSource::volume)
                                      .add("loop", &AudioSource::loop)
                                      .add("playWhenEnabled", &AudioSource::playWhenEnabled)
                                      .add("isPlaying", [](const AudioSource& a) { return a.isPlaying(); })
                                      .add("isPaused", [](const AudioSource& a) { return a.isPaused(); });
  return &table;
}

}  // namespace ef
