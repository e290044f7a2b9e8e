#pragma once
// OpenALBackend: plays voices on the default sound device through OpenAL. One buffer per clip
// (made on its first play, kept until the back end goes), one source per sounding voice
// (sources are reused). The global pause pauses every source and holds new ones at their
// start; the listener gain is the master volume. Everything is released when it is destroyed.
//
//   auto b = OpenALBackend::create();           nullptr (logged) when no device can be opened
//   if (b) world.service<Audio>().setBackend(std::move(b));
//   b->deviceName()

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace ef {

class OpenALBackend : public AudioBackend {
 public:
  static std::unique_ptr<OpenALBackend> create();
  ~OpenALBackend() override;
  OpenALBackend(const OpenALBackend&) = delete;
  OpenALBackend& operator=(const OpenALBackend&) = delete;

  [[nodiscard]] const char* name() const override { return "openal"; }
  VoiceId start(const ClipPtr& clip, float volume, bool loop, bool held) override;
  void stop(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  void setLoop(VoiceId voice, bool loop) override;
  void setHeld(VoiceId voice, bool held) override;
  void setAllPaused(bool paused) override;
  void setMasterVolume(float volume) override;
  [[nodiscard]] bool active(VoiceId voice) const override;
  [[nodiscard]] double position(VoiceId voice) const override;
  void seek(VoiceId voice, double seconds) override;
  void update(double /*realSeconds*/) override {}
  [[nodiscard]] double clock() const override;

  [[nodiscard]] const std::string& deviceName() const { return deviceName_; }
  [[nodiscard]] size_t bufferCount() const { return buffers_.size(); }
  [[nodiscard]] size_t voiceCount() const { return voices_.size(); }

 private:
  struct Voice {
    unsigned source = 0;
    bool held = false;
  };
  struct Buffer {
    ClipPtr clip;  // keeps the clip (and so the key) alive
    unsigned id = 0;
  };

  OpenALBackend() = default;
  unsigned bufferFor(const ClipPtr& clip);
  unsigned takeSource();
  void resume(const Voice& v);
  const Voice* find(VoiceId v) const;

  // ALCdevice* and ALCcontext*, kept opaque so this header needs no OpenAL headers.
  void* device_ = nullptr;
  void* context_ = nullptr;
  std::string deviceName_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<unsigned> freeSources_;
  VoiceId next_ = 1;
  bool allPaused_ = false;
  bool sourceLimitLogged_ = false;
  // The device's own clock where the device offers one, else the time since it opened.
  void* deviceClock_ = nullptr;
  double openedAt_ = 0;
};

}  // namespace ef
