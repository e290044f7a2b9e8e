#include "engine/render/gl/render_scale.hpp"

#include <algorithm>

namespace ef::gl {

void RenderScale::reset() {
  step_ = 0;
  count_ = 0;
  steady_ = 0;
  probeWait_ = kFirstProbe;
  probing_ = false;
}

bool RenderScale::move(int by) {
  int next = std::clamp(int(step_) + by, 0, int(kSteps.size()) - 1);
  if (size_t(next) == step_) return false;
  step_ = size_t(next);
  count_ = 0;
  steady_ = 0;
  return true;
}

bool RenderScale::frameDrawn(double seconds) {
  if (!(seconds >= 0)) return false;  // not a time (NaN): ignored
  recent_[size_t(count_ % kWindow)] = seconds;
  ++count_;
  ++steady_;
  if (count_ < kWindow) return false;

  int longFrames = 0;
  double slowest = 0;
  for (double s : recent_) {
    if (s > budget_ * 1.05) ++longFrames;
    slowest = std::max(slowest, s);
  }
  if (longFrames * 2 > kWindow) {
    // A failed try makes the next one wait longer.
    if (probing_) probeWait_ = std::min(probeWait_ * 2, kLongestProbe);
    probing_ = false;
    return move(+1);
  }
  if (probing_ && steady_ >= kWindow * 3) {
    probing_ = false;  // the try held: a later reduction starts from the first wait again
    probeWait_ = kFirstProbe;
  }
  if (step_ == 0) return false;
  float up = kSteps[step_ - 1], now = kSteps[step_];
  double grow = double(up * up) / double(now * now);
  if (slowest * grow < budget_ * 0.8) {
    probing_ = false;
    return move(-1);
  }
  if (steady_ >= probeWait_ && longFrames == 0) {
    probing_ = true;
    return move(-1);
  }
  return false;
}

}  // namespace ef::gl
