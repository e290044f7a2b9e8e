#pragma once
// AudioBackend: what the Audio subsystem needs from a sound device. A voice is one playing
// clip; its id is never 0. Back ends: SilentBackend (headless, keeps time) in
// silent_backend.hpp, OpenALBackend in openal/openal_backend.hpp.
//
//   start(clip, volume, loop, held)  a new voice (0 when none can be made); `held` keeps it
//                                    paused at its start
//   stop(v)                          ends the voice and forgets it
//   setVolume(v, x) / setLoop(v, b) / setHeld(v, b)
//   setAllPaused(b)                  global pause: every voice holds, new ones start held
//   setMasterVolume(x)               the listener's volume
//   active(v)                        not finished (a held voice is active)
//   position(v)                      seconds into its clip
//   seek(v, seconds)                 carries a voice on from there (a voice moved between back
//                                    ends resumes where it was)
//   update(seconds)                  once a frame, with the real time that passed
//   clock()                          seconds of sound the device has put out since it opened
//                                    (what a recording of it would show at that moment)

#include <cstdint>

#include "engine/audio/audio_clip.hpp"

namespace ef {

using VoiceId = uint32_t;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  [[nodiscard]] virtual const char* name() const = 0;
  virtual VoiceId start(const ClipPtr& clip, float volume, bool loop, bool held) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual void setVolume(VoiceId voice, float volume) = 0;
  virtual void setLoop(VoiceId voice, bool loop) = 0;
  virtual void setHeld(VoiceId voice, bool held) = 0;
  virtual void setAllPaused(bool paused) = 0;
  virtual void setMasterVolume(float volume) = 0;
  [[nodiscard]] virtual bool active(VoiceId voice) const = 0;
  [[nodiscard]] virtual double position(VoiceId voice) const = 0;
  virtual void seek(VoiceId voice, double seconds) = 0;
  virtual void update(double realSeconds) = 0;
  [[nodiscard]] virtual double clock() const = 0;
};

}  // namespace ef
