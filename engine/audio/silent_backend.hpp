#pragma once
// SilentBackend: plays nothing but keeps every voice's clock in real time, so headless runs and
// tests see exactly what would be sounding. A non-looping voice finishes once its clip's length
// has played; held voices and a global pause stop the clock.
//
//   voices()          every voice not yet stopped, finished ones included
//   audibleCount()    voices that would be heard right now
//   masterVolume()

#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace ef {

class SilentBackend : public AudioBackend {
 public:
  struct Voice {
    VoiceId id = 0;
    ClipPtr clip;
    float volume = 1;
    bool loop = false;
    bool held = false;
    bool finished = false;
    double position = 0;
  };

  [[nodiscard]] const char* name() const override { return "silent"; }
  VoiceId start(const ClipPtr& clip, float volume, bool loop, bool held) override;
  void stop(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  void setLoop(VoiceId voice, bool loop) override;
  void setHeld(VoiceId voice, bool held) override;
  void setAllPaused(bool paused) override { allPaused_ = paused; }
  void setMasterVolume(float volume) override { master_ = volume; }
  [[nodiscard]] bool active(VoiceId voice) const override;
  [[nodiscard]] double position(VoiceId voice) const override;
  void seek(VoiceId voice, double seconds) override;
  void update(double realSeconds) override;
  [[nodiscard]] double clock() const override { return clock_; }

  [[nodiscard]] std::vector<Voice> voices() const;
  [[nodiscard]] int audibleCount() const;
  [[nodiscard]] float masterVolume() const { return master_; }
  [[nodiscard]] bool allPaused() const { return allPaused_; }

 private:
  Voice* find(VoiceId v);
  const Voice* find(VoiceId v) const;

  std::map<VoiceId, Voice> voices_;
  VoiceId next_ = 1;
  bool allPaused_ = false;
  float master_ = 1;
  double clock_ = 0;
};

}  // namespace ef
