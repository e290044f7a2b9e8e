#pragma once
// Audio: the sound subsystem of a world. Owns the back end (silent until a front end installs a
// device back end), the global pause and the listener volume. Both live in the world, so they
// hold across scene loads.
//
//   auto& audio = world.service<ef::Audio>();
//   audio.setPaused(true) / paused()        every voice holds; new plays start held
//   audio.setSuspended(true) / suspended()  the device holds every voice too (focus lost), apart
//                                           from the game's pause
//   audio.setVolume(0.8f) / volume()        listener volume
//   audio.setGroupVolume(AudioGroup::Music, 0.5f) / groupVolume(g)   each group's own (1 at
//                                            first): a source plays at its volume times its
//                                            group's, reaching sounding voices by the next frame
//   audio.setBackend(std::move(b))           e.g. an OpenALBackend; sounding voices carry on
//                                            there from where they were
//   audio.backend(), audio.backendName()
//   audio.playingCount()                     sources playing (held ones included)
//   audio.playCount("Victory")               play() calls so far by sources on objects of that name
//   audio.clock()                            the device's output time; every play is logged with it
//
// Voices advance in real time: a frozen game (time scale 0) still hears its sounds.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/subsystem.hpp"

namespace ef {

class Audio : public Subsystem {
 public:
  Audio();
  ~Audio() override;

  void setPaused(bool paused);
  [[nodiscard]] bool paused() const { return paused_; }
  // The device's own hold (the window lost focus), apart from the game's pause: sound plays
  // only while neither holds it.
  void setSuspended(bool suspended);
  [[nodiscard]] bool suspended() const { return suspended_; }
  void setVolume(float volume);
  [[nodiscard]] float volume() const { return volume_; }
  void setGroupVolume(AudioGroup group, float volume);
  [[nodiscard]] float groupVolume(AudioGroup group) const { return groups_[int(group)]; }

  void setBackend(std::unique_ptr<AudioBackend> backend);
  [[nodiscard]] AudioBackend& backend() { return *backend_; }
  [[nodiscard]] const char* backendName() const { return backend_->name(); }

  [[nodiscard]] int playingCount() const;
  [[nodiscard]] int playCount(std::string_view objectName) const;
  // Seconds of sound the device has put out (a recording's time of this moment).
  [[nodiscard]] double clock() const { return backend_->clock(); }

  void beginFrame() override;
  void componentDestroyed(Component& c) override;

 private:
  friend class AudioSource;
  void play(AudioSource& src);
  void release(AudioSource& src);
  [[nodiscard]] float heard(const AudioSource& src) const;

  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sounding_;  // sources holding a voice
  std::map<std::string, int, std::less<>> playCounts_;
  bool paused_ = false;
  bool suspended_ = false;
  float volume_ = 1;
  float groups_[2] = {1, 1};
};

}  // namespace ef
