#pragma once
// RenderScale: the resolution the 3D part of a frame is drawn at, chosen to hold a frame
// budget. Told how long each frame took to draw (from the start of drawing until the picture
// was handed to the display), it steps down when frames run long and back up when they are
// short; the screen UI is not scaled (GlRenderer::setWorldScale).
//
//   RenderScale rs;  rs.setBudget(1.0 / 60.0)
//   rs.frameDrawn(seconds)    once a frame; true when scale() changed
//   rs.scale()                1, 0.85, 0.7, 0.6, 0.5, 0.42 or 0.35 of the framebuffer's width and
//                             height (the last ones for a phone of many pixels drawn on the
//                             processor, which needs them to keep up)
//   rs.reset()                back to full resolution (a new window size, a new scene)
//
// Down: most of the last kWindow frames took over the budget. Up: every one of them would still
// fit the budget at the next step up (work grows with the pixels). Where the display paces
// frames (vsync) a frame never looks short, so after holding still for a while at a reduced
// scale it tries one step up, and goes back down (waiting twice as long before the next try)
// when that runs long.

#include <array>
#include <cstddef>

namespace ef::gl {

class RenderScale {
 public:
  static constexpr std::array<float, 7> kSteps = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f, 0.42f, 0.35f};
  static constexpr int kWindow = 20;          // frames looked at before a step
  static constexpr int kFirstProbe = 180;     // frames at a reduced scale before trying a step up
  static constexpr int kLongestProbe = 1800;  // the wait between tries grows to this

  void setBudget(double seconds) { budget_ = seconds > 0 ? seconds : budget_; }
  [[nodiscard]] double budget() const { return budget_; }
  [[nodiscard]] float scale() const { return kSteps[step_]; }
  bool frameDrawn(double seconds);
  void reset();

 private:
  bool move(int by);

  double budget_ = 1.0 / 60.0;
  size_t step_ = 0;
  std::array<double, kWindow> recent_{};
  int count_ = 0;   // frames in recent_ since the last step
  int steady_ = 0;  // frames since the last step
  int probeWait_ = kFirstProbe;
  bool probing_ = false;  // the last step up was a try
};

}  // namespace ef::gl
