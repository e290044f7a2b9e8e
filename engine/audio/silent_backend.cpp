#include "engine/audio/silent_backend.hpp"

#include <algorithm>

#include <cmath>

namespace ef {

SilentBackend::Voice* SilentBackend::find(VoiceId v) {
  auto it = voices_.find(v);
  return it == voices_.end() ? nullptr : &it->second;
}

const SilentBackend::Voice* SilentBackend::find(VoiceId v) const {
  auto it = voices_.find(v);
  return it == voices_.end() ? nullptr : &it->second;
}

VoiceId SilentBackend::start(const ClipPtr& clip, float volume, bool loop, bool held) {
  if (!clip) return 0;
  VoiceId id = next_++;
  // 0 is the answer for a null clip, so a counter that comes round to 0 skips it.
  if (next_ == 0) next_ = 1;
  Voice v;
  v.id = id;
  v.clip = clip;
  v.volume = volume;
  v.loop = loop;
  v.held = held;
  // A clip still being made (in the background) is not waited for here, where a scene may be
  // loading: its voice keeps time from now, and the next update takes its length (and waits
  // for it then, if it must).
  v.finished = clip->made() && clip->samples.empty();
  voices_.emplace(id, std::move(v));
  return id;
}

void SilentBackend::stop(VoiceId voice) { voices_.erase(voice); }

void SilentBackend::setVolume(VoiceId voice, float volume) {
  if (Voice* v = find(voice)) v->volume = volume;
}

void SilentBackend::setLoop(VoiceId voice, bool loop) {
  if (Voice* v = find(voice)) v->loop = loop;
}

void SilentBackend::setHeld(VoiceId voice, bool held) {
  if (Voice* v = find(voice)) v->held = held;
}

bool SilentBackend::active(VoiceId voice) const {
  const Voice* v = find(voice);
  return v && !v->finished;
}

double SilentBackend::position(VoiceId voice) const {
  const Voice* v = find(voice);
  if (!v) return 0.0;
  // A loop that kept time before its length was known is placed within it.
  if (v->loop && v->clip->made()) {
    double len = v->clip->length();
    if (len > 0 && v->position >= len) return std::fmod(v->position, len);
  }
  return v->position;
}

void SilentBackend::seek(VoiceId voice, double seconds) {
  Voice* v = find(voice);
  if (!v) return;
  double len = v->clip->length();
  v->position = std::clamp(seconds, 0.0, len);
  // Seeking back revives a finished voice; a looping one sought to its end stays active and wraps
  // in the next update.
  v->finished = !v->loop && v->position >= len;
}

void SilentBackend::update(double dt) {
  if (dt > 0) clock_ += dt;
  if (allPaused_ || dt <= 0) return;
  for (auto& [id, v] : voices_) {
    if (v.held || v.finished) continue;
    // A loop never finishes, so its clip need not be waited for: it keeps time until its length
    // is known (the music of the first scene, still being made, holds up no frame).
    if (v.loop && !v.clip->made()) {
      v.position += dt;
      continue;
    }
    double len = v.clip->length();
    v.position += dt;
    if (v.position < len) continue;
    if (v.loop && len > 0) {
      v.position = std::fmod(v.position, len);
    } else {
      v.position = len;
      v.finished = true;
    }
  }
}

std::vector<SilentBackend::Voice> SilentBackend::voices() const {
  std::vector<Voice> out;
  out.reserve(voices_.size());
  for (const auto& [id, v] : voices_) out.push_back(v);
  return out;
}

int SilentBackend::audibleCount() const {
  if (allPaused_) return 0;
  int n = 0;
  for (const auto& [id, v] : voices_)
    if (!v.held && !v.finished) ++n;
  return n;
}

}  // namespace ef
