#pragma once
// AudioSource: a component that plays a clip. The scene sets the public fields; changes to
// volume and loop reach a sounding voice by the next frame.
//
//   src->clip = clips::named("click");  src->volume = 0.5f;  src->loop = true;  src->playWhenEnabled = true;
//   src->group    Effects (default) or Music: the sound plays at volume x its group's volume
//   play()        from the start (restarts a sounding clip); ignored while the source is
//                 switched off or has no clip
//   stop()
//   pause() / unPause()   this source only (the global pause is Audio::setPaused)
//   isPlaying()   sounding or held by the global pause; false once a non-looping clip has
//                 played to its end, after stop(), and while paused by pause()
//   isPaused(), time() (seconds into the clip)
//
// playWhenEnabled plays each time the source is enabled (first when it wakes). Switching the source
// or its object off stops it; destroying it frees its voice.

#include "engine/audio/audio_backend.hpp"
#include "engine/core/component.hpp"

namespace ef {

class Audio;

// Which of the listener's volume controls a source answers to (Audio::setGroupVolume).
enum class AudioGroup { Effects, Music };

class AudioSource : public Component {
 public:
  ClipPtr clip;
  float volume = 1;
  AudioGroup group = AudioGroup::Effects;
  bool loop = false;
  bool playWhenEnabled = false;

  void play();
  void stop();
  void pause();
  void unPause();
  [[nodiscard]] bool isPlaying() const;
  const FieldTable* fields() const override;  // volume, loop, playWhenEnabled, isPlaying, isPaused
  [[nodiscard]] bool isPaused() const { return voice_ != 0 && paused_; }
  [[nodiscard]] double time() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class Audio;
  VoiceId voice_ = 0;
  bool paused_ = false;
  float sentVolume_ = 1;  // as heard: the volume times its group's
  bool sentLoop_ = false;
};

}  // namespace ef
