#pragma once
// The browser front end's page: the game drawn into the page's WebGL 2 canvas (#canvas) and fed
// by its touches, mouse and keys. The same frame as the other front ends: input, world.frame(),
// drawing.
//
//   WebPage page(world);  page.open(why);  page.listen();
//   page.frame()           one frame by the real time since the last (the browser's loop)
//   page.frame(1/60.f)     one frame of exactly that much game (scripts)
//   page.back()            the browser's back button or gesture: the back key for one frame
//   page.takeInputFromScript(on)   while a script plays, the page's own input stays out of it
//   page.afterFirstFrame(fn)        fn runs once the first frame has gone to the screen (in a
//                                  task of its own, after the browser took the frame)
//   page.holdScreen(on)    while a replay plays, the world keeps the recorded screen size
//   page.framesDrawn(), page.meanWorkMs(), page.worldScale()   for the page's read-only hooks
//
// Each frame the canvas's drawing buffer is its CSS size times the device pixel ratio, so a new
// ratio, a rotation or a resize never stretches the picture. The 3D part is drawn at a lower
// resolution while frames come further apart than the display's (60 a second), as in the
// window (ef::gl::RenderScale); the UI stays at full resolution. Fingers: every finger is fed to
// Input by its touch id (the first is the pointer; the stick and the look pad follow their own);
// the mouse is the pointer on a desktop browser, its cursor hidden over the canvas while the game
// asks for none; Escape is the back key, the arrows and WASD walk. While the page is hidden
// (another tab, the phone's home screen) frames stop, held keys and fingers are released and the
// sound device holds, as a window that lost focus; both come back when the page shows again.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/math/math.hpp"
#include "engine/render/gl/render_scale.hpp"

namespace ef {
class World;
namespace gl {
class GlRenderer;
}
}  // namespace ef

namespace app::web {

class WebPage {
 public:
  explicit WebPage(ef::World& world);
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  // The WebGL 2 context and the renderer; false (with why) when the browser offers none.
  bool open(std::string& why);
  // Registers the canvas's touch and mouse events, the keys and the page's visibility.
  void listen();
  void frame(std::optional<float> fixed = std::nullopt);
  void back();
  void takeInputFromScript(bool on) { scripted_ = on; }
  void afterFirstFrame(std::function<void()> fn) { afterFirstFrame_ = std::move(fn); }
  // A replay keeps the screen size it recorded (world.screen() is left alone); the canvas shows
  // the picture at its own size.
  void holdScreen(bool on) { screenHeld_ = on; }
  [[nodiscard]] bool scripted() const { return scripted_; }
  [[nodiscard]] bool hidden() const { return hidden_; }

  [[nodiscard]] long framesDrawn() const { return frames_; }
  [[nodiscard]] double meanWorkMs() const;
  [[nodiscard]] float worldScale() const { return scale_.scale(); }
  [[nodiscard]] ef::World& world() { return world_; }

  // Event handlers (called from the browser's callbacks).
  void onVisibility(bool hidden);
  void onTouch(int type, int id, long cssX, long cssY);
  void onMouse(int type, long cssX, long cssY);
  void onKey(const std::string& code, bool down);

 private:
  void fitCanvas();
  static void runAfterFirstFrame(void* page);
  [[nodiscard]] ef::Vec2 toScreen(long cssX, long cssY) const;

  ef::World& world_;
  std::unique_ptr<ef::gl::GlRenderer> renderer_;
  int context_ = 0;
  int width_ = 0, height_ = 0;  // the canvas's drawing buffer, pixels
  double pixelRatio_ = 1;
  double lastSeconds_ = 0;
  bool timerReset_ = true;
  bool hidden_ = false;
  bool scripted_ = false;
  bool screenHeld_ = false;
  bool backHeld_ = false;
  bool cursorShown_ = true;  // what the canvas's cursor style says (Input::cursorVisible)  // the back button's key,
                             // let go after the next frame
  ef::gl::RenderScale scale_;
  std::function<void()> afterFirstFrame_;
  long frames_ = 0;
  int fingers_ = 0;  // on the canvas now
  double workMs_[60] = {};
};

}  // namespace app::web
