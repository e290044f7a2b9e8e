/*
 * Tracks which sources hold a back end voice and keeps those voices in step with their sources. A
 * source is in sounding_ only while its voice_ is nonzero, so whatever sets one must set the
 * other. Playing adds a source, release and the end of a clip remove it, and beginFrame polls the
 * rest once a frame for changed volume or loop. Pause and master volume go straight to the back
 * end and are sent again when it is replaced.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/silent_backend.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace ef {

Audio::Audio() : backend_(std::make_unique<SilentBackend>()) {}

Audio::~Audio() {
  for (AudioSource* s : sounding_) {
    backend_->stop(s->voice_);
    s->voice_ = 0;
  }
  sounding_.clear();
}

void Audio::setPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  // Either hold is enough: with both set, lifting one still sends true here.
  backend_->setAllPaused(paused_ || suspended_);
}

void Audio::setSuspended(bool suspended) {
  if (suspended_ == suspended) return;
  suspended_ = suspended;
  backend_->setAllPaused(paused_ || suspended_);
}

void Audio::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  backend_->setMasterVolume(volume_);
}

void Audio::setGroupVolume(AudioGroup group, float volume) { groups_[int(group)] = std::clamp(volume, 0.0f, 1.0f); }

// Volume 0.5 in a group at 0.5 gives 0.25. The master volume is left out, since the back end
// applies it itself.
float Audio::heard(const AudioSource& src) const { return std::clamp(src.volume, 0.0f, 1.0f) * groupVolume(src.group); }

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) return;
  // Every sounding voice moves over where it was: a loop started on the silent back end (the
  // music of the first scene) is heard once the device is there.
  struct Moving {
    AudioSource* source;
    double at;
  };
  std::vector<Moving> moving;
  for (AudioSource* s : sounding_) {
    // The position is read before stop, which forgets the voice. A finished voice is not carried
    // over.
    if (backend_->active(s->voice_)) moving.push_back({s, backend_->position(s->voice_)});
    backend_->stop(s->voice_);
    s->voice_ = 0;
  }
  sounding_.clear();
  backend_ = std::move(backend);
  // Sent before any voice starts, so that those started below begin held under a pause.
  backend_->setAllPaused(paused_ || suspended_);
  backend_->setMasterVolume(volume_);
  for (const Moving& m : moving) {
    AudioSource& s = *m.source;
    VoiceId v = backend_->start(s.clip, heard(s), s.loop, s.paused_);
    // A source refused a voice stays out of sounding_ with voice_ at 0.
    if (v == 0) continue;
    backend_->seek(v, m.at);
    s.voice_ = v;
    s.sentVolume_ = heard(s);
    s.sentLoop_ = s.loop;
    sounding_.push_back(&s);
  }
  log::info("AUDIO", "back end: ", backend_->name(), " (", sounding_.size(), " voices carried over)");
}

int Audio::playingCount() const {
  int n = 0;
  for (const AudioSource* s : sounding_)
    if (s->isPlaying()) ++n;
  return n;
}

int Audio::playCount(std::string_view objectName) const {
  auto it = playCounts_.find(objectName);
  return it == playCounts_.end() ? 0 : it->second;
}

void Audio::play(AudioSource& src) {
  // Ends any earlier voice first, so a restart never lists the source twice.
  release(src);
  // Counted before the start, so a play that gets no voice counts too.
  ++playCounts_[src.gameObject().name()];
  log::info("AUDIO", "play ", src.gameObject().name(), " at ", backend_->clock(), " s");
  float vol = heard(src);
  VoiceId v = backend_->start(src.clip, vol, src.loop, false);
  if (v == 0) return;
  src.voice_ = v;
  src.paused_ = false;
  src.sentVolume_ = vol;
  src.sentLoop_ = src.loop;
  sounding_.push_back(&src);
}

void Audio::release(AudioSource& src) {
  if (src.voice_ == 0) return;
  backend_->stop(src.voice_);
  src.voice_ = 0;
  src.paused_ = false;
  auto it = std::find(sounding_.begin(), sounding_.end(), &src);
  if (it != sounding_.end()) sounding_.erase(it);
}

void Audio::beginFrame() {
  backend_->update(world().time().realDeltaTime());
  for (size_t i = 0; i < sounding_.size();) {
    AudioSource* s = sounding_[i];
    if (!backend_->active(s->voice_)) {
      // Played to its end: the voice goes back to the device.
      backend_->stop(s->voice_);
      s->voice_ = 0;
      s->paused_ = false;
      // The next source slides into slot i, so i must not advance.
      sounding_.erase(sounding_.begin() + long(i));
      continue;
    }
    if (float vol = heard(*s); vol != s->sentVolume_) {
      backend_->setVolume(s->voice_, vol);
      s->sentVolume_ = vol;
    }
    if (s->loop != s->sentLoop_) {
      backend_->setLoop(s->voice_, s->loop);
      s->sentLoop_ = s->loop;
    }
    ++i;
  }
}

void Audio::componentDestroyed(Component& c) {
  // Without this, sounding_ would keep a pointer to a destroyed source.
  if (auto* s = dynamic_cast<AudioSource*>(&c)) release(*s);
}

}  // namespace ef
