#pragma once
// Building blocks for sounds synthesized in code, at clips::kSampleRate. Everything is
// deterministic: the same calls make the same samples on every machine.
//
//   synth::Noise n(seed);  n.next() in [-1, 1), n.range(a, b)     white noise (xorshift)
//   synth::OnePole lp(hz);  lp.low(x) / lp.high(x)                  one-pole low / high pass
//   synth::BandPass bp(hz, q);  bp.tune(hz, q);  bp.run(x)          band-pass biquad
//   synth::frames(seconds), decay(t, tau), strike(t, attack, tau)  lengths and envelopes
//   synth::addTone(buf, start, hz, gain, attack, length, partials, wrap)   a note of harmonics
//   synth::closeLoop(buf, loop)    crossfades the tail past `loop` into the start (seamless)
//   synth::finish(buf, loop, peak) DC removed, ends faded (one-shots), scaled to a common level

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/clips.hpp"

namespace ef::synth {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kSr = clips::kSampleRate;

// Deterministic white noise in [-1, 1).
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed ? seed : 1u) {}
  float next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return float(double(s_) / 2147483648.0 - 1.0);
  }
  // Uniform in [a, b).
  double range(double a, double b) { return a + (b - a) * (next() * 0.5 + 0.5); }

 private:
  uint32_t s_;
};

class OnePole {
 public:
  // Low-pass with the given corner frequency.
  explicit OnePole(double hz) { setCutoff(hz); }
  void setCutoff(double hz) { a_ = 1.0 - std::exp(-2.0 * kPi * hz / kSr); }
  float low(float x) {
    y_ += a_ * (x - y_);
    return float(y_);
  }
  float high(float x) { return x - low(x); }

 private:
  double a_ = 1, y_ = 0;
};

// Band-pass biquad (constant peak gain), retunable per sample.
class BandPass {
 public:
  BandPass(double hz, double q) { tune(hz, q); }
  void tune(double hz, double q) {
    double w = 2 * kPi * hz / kSr, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2 * std::cos(w) / a0;
    a2_ = (1 - alpha) / a0;
  }
  float run(float x) {
    double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return float(y);
  }

 private:
  double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

inline size_t frames(double seconds) { return size_t(seconds * kSr + 0.5); }

inline double decay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }

// Linear attack, then exponential decay.
inline double strike(double t, double attack, double tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// One harmonic of a tone: its frequency ratio, amplitude and decay time.
struct Partial {
  double ratio, amp, tau;
};

// A tone made of harmonics added into `buf` at `start` seconds. With `wrap` the tail continues
// from the start of the buffer (loops).
void addTone(std::vector<float>& buf, double start, double hz, double gain, double attack, double length,
             const std::vector<Partial>& partials, bool wrap = false);

// Crossfades the samples after the loop's end into its start, so the last sample flows into the
// first. `buf` holds loop + fade samples; the fade tail is cut off.
void closeLoop(std::vector<float>& buf, size_t loop);

// DC removed, (for one-shots) short fades at both ends, and scaled so that the peak reaches
// `peak` unless that would make the clip louder on average than kLoudest: dense sounds (a
// buzz) would otherwise drown the sparse ones (a click).
inline constexpr double kLoudest = 0.2;
void finish(std::vector<float>& buf, bool loop, float peak = 0.8f);

}  // namespace ef::synth
