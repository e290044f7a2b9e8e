#pragma once
// AudioClip: a named sound, mono float samples in [-1, 1] at a sample rate. Clips are shared,
// immutable once made (ClipPtr); clips.hpp synthesizes the game's sounds.
//
//   clip->name, clip->samples, clip->sampleRate
//   clip->length()       seconds
//   makeClip(name, samples, rate)

#include <memory>
#include <string>
#include <vector>

namespace ef {

struct AudioClip {
  std::string name;
  std::vector<float> samples;
  int sampleRate = 44100;

  [[nodiscard]] double length() const { return sampleRate > 0 ? double(samples.size()) / double(sampleRate) : 0.0; }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

inline ClipPtr makeClip(std::string name, std::vector<float> samples, int sampleRate = 44100) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->samples = std::move(samples);
  c->sampleRate = sampleRate;
  return c;
}

}  // namespace ef
