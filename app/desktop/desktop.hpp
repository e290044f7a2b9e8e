#pragma once
// The desktop front end: the game in a resizable portrait window (GLFW, OpenGL 3.3 core), and
// screenshots of a headless run drawn through a hidden window.
//
//   DesktopWindow win(world, hooks); win.open(opts, why); while (win.frame()) {}
//                                          the same, one frame at a time (frame(1/60.f) for
//                                          fixed frames paced to real time)
//   runWindow(world, opts, hooks)          opens the window (opts.width x opts.height window
//                                          units, 540 x 960 by default, shrunk to fit the
//                                          screen), runs frames until the window is closed or
//                                          hooks.quitRequested says so; returns 0, or 1 when no
//                                          window could be opened
//   renderHeadlessScreenshot(world, path, w, h)   draws the world's current frame offscreen at
//                                          w x h (the 1080 x 1920 reference by default) to a PNG;
//                                          0 on success, 1 (with a message) without a display
//
// While the window runs: world.screen() is the framebuffer in pixels (high-DPI screens give
// more pixels per window unit; dpiScale says how many); each frame advances by the real frame
// time (at most kMaxFrameSeconds); the mouse is the pointer, Escape the back key, the arrows and
// WASD the movement keys; F12 writes a screenshot to the working folder
// (emberforge-YYYYMMDD-HHMMSS.png) and prints its path. When the window loses focus or is
// minimised, frames stop advancing, held keys and the pointer are released and
// hooks.focusChanged(world, false) runs (to suspend the sound device); both resume on focus.
// The first frame logs how long after the start of the program it reached the screen (DESKTOP,
// info).
//
// How the window draws (shared with the frame bench):
//   openGameWindow(size, visible)          a window with the game's context (OpenGL 3.3 core,
//                                          no multisampling of its own)
//   WindowPainter p(budget)                once that context is current: a renderer set up as
//                                          the window sets it up (blob shadows on the physics
//                                          ground, 4x multisampling of the 3D part on a GPU and
//                                          none on a software driver, frames reused while they
//                                          hold still) and the 3D scale that holds the budget
//   p.paint(world, fbw, fbh)               one frame into framebuffer 0 (the caller swaps)
//   p.shown(seconds)                       how long that frame took, paint to swap

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop/window_input.hpp"
#include "app/options.hpp"
#include "engine/render/gl/render_scale.hpp"

struct GLFWwindow;

namespace ef {
class World;
}
namespace ef::gl {
class GlRenderer;
}

namespace app {

struct DesktopHooks {
  // Once the window and its GL context exist, before the first frame.
  std::function<void(ef::World&)> windowOpened;
  // The window gained (true) or lost (false) the player's attention.
  std::function<void(ef::World&, bool focused)> focusChanged;
  // Polled once a frame; true ends the loop (the application services' quit request).
  std::function<bool(ef::World&)> quitRequested;
};

// The window as an object, for front ends that drive it frame by frame (a scenario script played
// in the window, a bounded run).
class DesktopWindow {
 public:
  explicit DesktopWindow(ef::World& world, DesktopHooks hooks = {});
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Opens the window and its renderer; false (with why) when none can be opened here.
  bool open(const Options& opts, std::string& why);
  // One frame: window events, the world's frame, drawing, swap, F12 screenshots. With `fixed`,
  // the world advances by exactly that many seconds and the frame waits for real time to catch
  // up (scripts and bounded runs: their steps and the sound they make line up with the clock);
  // without, by the real time since the last frame. False once the window was closed or the
  // game asked to quit.
  bool frame(std::optional<float> fixed = std::nullopt);
  // While a script plays the game, the window's own keys, mouse and focus changes stay out of
  // it (F12 screenshots still work).
  void takeInputFromScript(bool on);
  // A replay keeps the screen size it recorded (world.screen() is left alone) and every frame
  // runs, minimised or not; the window shows the picture scaled to its own size.
  void holdScreen(bool on);
  // The last frame drawn, as a PNG of the framebuffer's size.
  bool saveScreenshot(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Opens the window and runs frames by the real frame time until it is closed or the game quits;
// 0, or 1 when no window could be opened.
int runWindow(ef::World& world, const Options& opts, const DesktopHooks& hooks = {});

[[nodiscard]] GLFWwindow* openGameWindow(IntSize size, bool visible);

class WindowPainter {
 public:
  explicit WindowPainter(double budgetSeconds = 1.0 / 60.0);
  ~WindowPainter();
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;

  void paint(ef::World& world, int framebufferWidth, int framebufferHeight);
  void shown(double seconds);
  [[nodiscard]] ef::gl::GlRenderer& renderer() { return *renderer_; }
  [[nodiscard]] float scale() const { return scale_.scale(); }

 private:
  std::unique_ptr<ef::gl::GlRenderer> renderer_;
  ef::gl::RenderScale scale_;
  int lastWidth_ = 0, lastHeight_ = 0;
};
int renderHeadlessScreenshot(ef::World& world, const std::string& path, int width = 1080, int height = 1920);

}  // namespace app
