#pragma once
// AudioClip: a named sound, mono float samples in [-1, 1] at a sample rate. Clips are shared,
// immutable once made (ClipPtr); clips.hpp synthesizes the game's sounds.
//
//   clip->name, clip->samples, clip->sampleRate
//   clip->length()       seconds (waits for the samples of a clip still being made)
//   clip->waitUntilMade()   returns once the samples are there: a clip may be handed out
//                        before they are made (the game's sounds are made in the background);
//                        whoever reads samples calls this first (the back ends do)
//   clip->made()         whether they are there yet (never waits)
//   makeClip(name, samples, rate)

#include <memory>
#include <string>
#include <vector>

namespace ef {

// Makes (or waits for) the samples of a clip handed out before them.
class ClipMaker {
 public:
  virtual ~ClipMaker() = default;
  virtual void wait() const = 0;
  [[nodiscard]] virtual bool made() const = 0;
};

struct AudioClip {
  std::string name;
  std::vector<float> samples;
  int sampleRate = 44100;
  const ClipMaker* maker = nullptr;  // set while the samples may still be in the making; lives as long as the clip

  void waitUntilMade() const {
    if (maker) maker->wait();
  }
  [[nodiscard]] bool made() const { return !maker || maker->made(); }
  [[nodiscard]] double length() const {
    waitUntilMade();
    return sampleRate > 0 ? double(samples.size()) / double(sampleRate) : 0.0;
  }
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
