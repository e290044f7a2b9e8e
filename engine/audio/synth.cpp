/*
 * Shapes raw sample buffers for synthesized sounds. Notes are summed into a buffer the caller has
 * already sized, a loop's spare tail is then folded into its head, and levelling comes last
 * because it measures the whole buffer. All of it works in place on the caller's vector and keeps
 * no state between calls.
 */
#include "engine/audio/synth.hpp"

#include <algorithm>

namespace ef::synth {

void addTone(std::vector<float>& buf, double start, double hz, double gain, double attack, double length,
             const std::vector<Partial>& partials, bool wrap) {
  size_t n = frames(length), s0 = frames(start);
  for (size_t i = 0; i < n; ++i) {
    size_t idx = s0 + i;
    if (idx >= buf.size()) {
      if (!wrap) break;
      idx %= buf.size();
    }
    double t = double(i) / kSr, v = 0;
    for (const auto& p : partials) v += p.amp * std::sin(2 * kPi * hz * p.ratio * t) * strike(t, attack, p.tau);
    // A short release at the end of the note keeps it from clicking off.
    double left = length - t;
    // Over the last 10 ms the gain falls in a line to zero: with 5 ms left the note is at half
    // strength.
    if (left < 0.01) v *= left / 0.01;
    buf[idx] += float(gain * v);
  }
}

void closeLoop(std::vector<float>& buf, size_t loop) {
  // The buffer must hold at least `loop` samples, or this unsigned subtraction wraps round.
  size_t fade = buf.size() - loop;
  for (size_t i = 0; i < fade; ++i) {
    // At i = 0 the result is exactly buf[loop], the sample that followed buf[loop - 1], so the
    // jump back is continuous.
    double w = double(i) / double(fade);
    // Equal-power: the mixed signals are unrelated noise.
    buf[i] = float(buf[i] * std::sin(w * kPi / 2) + buf[loop + i] * std::cos(w * kPi / 2));
  }
  buf.resize(loop);
}

void finish(std::vector<float>& buf, bool loop, float peak) {
  if (buf.empty()) return;
  double mean = 0;
  for (float v : buf) mean += v;
  mean /= double(buf.size());
  if (!loop) {
    // Remove the offset smoothly for one-shots (their ends fade to zero anyway).
    for (float& v : buf) v -= float(mean);
    size_t in = std::min(buf.size() / 4, frames(0.002));
    // The fade-out lasts 4% of the clip but at least 15 ms, and never more than a quarter of it.
    size_t out = std::min(buf.size() / 4, std::max(frames(0.015), buf.size() / 25));
    for (size_t i = 0; i < in; ++i) buf[i] *= float(double(i) / double(in));
    for (size_t i = 0; i < out; ++i) buf[buf.size() - 1 - i] *= float(double(i) / double(out));
  } else {
    for (float& v : buf) v -= float(mean);
  }
  float hi = 0;
  double energy = 0;
  for (float v : buf) {
    hi = std::max(hi, std::fabs(v));
    energy += double(v) * v;
  }
  if (hi <= 0) return;
  double rms = std::sqrt(energy / double(buf.size()));
  // The smaller gain wins: with peak 0.8, hi 0.5 and rms 0.25 the choices are 1.6 and 0.8, so the
  // clip ends peaking at 0.4.
  float gain = float(std::min(double(peak) / hi, kLoudest / rms));
  for (float& v : buf) v *= gain;
}

}  // namespace ef::synth
