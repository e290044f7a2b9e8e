#include "app/web/web_page.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "app/ground_probe.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/gl/gl_api.hpp"
#include "engine/render/gl/gl_renderer.hpp"

namespace app::web {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kMaxFrameSeconds = 0.1;  // a longer gap (a stall) is not one frame

WebPage& pageOf(void* data) { return *static_cast<WebPage*>(data); }

// Whether the browser draws WebGL on the processor (SwiftShader and the like), asked of a
// context of its own before the page's is made: page_services.js.
EM_JS(int, ef_page_software_gl, (), { return Module["efPage"].softwareGl() ? 1 : 0; });

EM_BOOL touchEvent(int type, const EmscriptenTouchEvent* e, void* data) {
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (t.isChanged) pageOf(data).onTouch(type, int(t.identifier), t.targetX, t.targetY);
  }
  return EM_TRUE;  // no scrolling, zooming or the mouse events a browser makes up from a touch
}

EM_BOOL mouseEvent(int type, const EmscriptenMouseEvent* e, void* data) {
  if (e->button != 0 && (type == EMSCRIPTEN_EVENT_MOUSEDOWN || type == EMSCRIPTEN_EVENT_MOUSEUP)) return EM_FALSE;
  pageOf(data).onMouse(type, e->targetX, e->targetY);
  return EM_TRUE;
}

EM_BOOL keyEvent(int type, const EmscriptenKeyboardEvent* e, void* data) {
  if (e->repeat) return EM_FALSE;
  pageOf(data).onKey(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN);
  // Only the game's own keys are kept from the browser (so F5 and the like still work).
  std::string code = e->code;
  return code == "Escape" || code.rfind("Arrow", 0) == 0 || code == "Space" ? EM_TRUE : EM_FALSE;
}

EM_BOOL visibilityEvent(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
  pageOf(data).onVisibility(e->hidden != 0);
  return EM_FALSE;
}

std::optional<ef::Key> keyOf(const std::string& code) {
  if (code == "Escape") return ef::Key::Back;
  if (code == "ArrowLeft") return ef::Key::Left;
  if (code == "ArrowRight") return ef::Key::Right;
  if (code == "ArrowUp") return ef::Key::Up;
  if (code == "ArrowDown") return ef::Key::Down;
  if (code == "KeyW") return ef::Key::W;
  if (code == "KeyA") return ef::Key::A;
  if (code == "KeyS") return ef::Key::S;
  if (code == "KeyD") return ef::Key::D;
  if (code == "Space") return ef::Key::Space;
  if (code == "Enter" || code == "NumpadEnter") return ef::Key::Enter;
  return std::nullopt;
}

}  // namespace

WebPage::WebPage(ef::World& world) : world_(world) {}

WebPage::~WebPage() = default;

bool WebPage::open(std::string& why) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;  // WebGL 2 = OpenGL ES 3.0, the renderer's ES dialect
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  // On a GPU the browser multisamples the page's buffer, nearly free on a phone's; the renderer
  // then draws every frame straight into it (copying kept frames in and out of a multisampled
  // buffer is refused by WebGL 2). A processor rasterizer gets no multisampling, and keeps still
  // frames instead, as the window on a software driver does.
  bool software = ef_page_software_gl() != 0;
  attrs.antialias = software ? EM_FALSE : EM_TRUE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  // The renderer draws with WebGL 2's core alone: turning on every extension the browser offers
  // (one request each) would only hold the first frame back.
  attrs.enableExtensionsByDefault = EM_FALSE;
  // The drawing buffer gets its size before the context: a resize later would wait for the
  // shaders being compiled. The page (index.html) makes the context early with these same
  // attributes, and this request gets that one back.
  fitCanvas();
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (context <= 0) {
    why = "this browser offers no WebGL 2 context";
    return false;
  }
  context_ = int(context);
  emscripten_webgl_make_context_current(context);
  // Where the browser has it, shaders compile on threads of its own while the page goes on; the
  // renderer starts them all before it waits for any.
  emscripten_webgl_enable_extension(context, "KHR_parallel_shader_compile");
  renderer_ = std::make_unique<ef::gl::GlRenderer>();
  renderer_->setGroundQuery(physicsGround());  // blob shadows land on the physics ground
  renderer_->setFrameReuse(software);
  if (!renderer_->ok()) {
    why = "cannot draw: " + renderer_->error();
    renderer_.reset();
    return false;
  }
  return true;
}

void WebPage::listen() {
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, touchEvent);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, touchEvent);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, touchEvent);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, touchEvent);
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, mouseEvent);
  emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, mouseEvent);
  emscripten_set_mouseup_callback(kCanvas, this, EM_TRUE, mouseEvent);
  emscripten_set_mouseenter_callback(kCanvas, this, EM_TRUE, mouseEvent);
  emscripten_set_mouseleave_callback(kCanvas, this, EM_TRUE, mouseEvent);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, keyEvent);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, keyEvent);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, visibilityEvent);
  EmscriptenVisibilityChangeEvent v;
  if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden) onVisibility(true);
}

void WebPage::fitCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  double ratio = emscripten_get_device_pixel_ratio();
  if (!(ratio > 0)) ratio = 1;
  int w = std::max(1, int(std::lround(cssW * ratio)));
  int h = std::max(1, int(std::lround(cssH * ratio)));
  if (w != width_ || h != height_) {
    // Set only when it differs: even the same size would clear the buffer (the page sized it
    // already when it made the context).
    int cw = 0, ch = 0;
    if (emscripten_get_canvas_element_size(kCanvas, &cw, &ch) != EMSCRIPTEN_RESULT_SUCCESS || cw != w || ch != h)
      emscripten_set_canvas_element_size(kCanvas, w, h);
    width_ = w;
    height_ = h;
    scale_.reset();  // a new size starts at full resolution
  }
  pixelRatio_ = ratio;
  if (screenHeld_) return;
  ef::Screen& s = world_.screen();
  s.width = w;
  s.height = h;
  s.dpiScale = float(ratio);
}

// CSS pixels from the canvas's top-left corner to screen pixels from its bottom-left.
ef::Vec2 WebPage::toScreen(long x, long y) const {
  return {float(double(x) * pixelRatio_), float(double(height_) - double(y) * pixelRatio_)};
}

void WebPage::frame(std::optional<float> fixed) {
  double now = emscripten_get_now() / 1000.0;
  double dt = now - lastSeconds_;
  lastSeconds_ = now;
  bool measured = !timerReset_;
  if (timerReset_) {
    dt = 1.0 / 60.0;  // the time away (or before the first frame) is not a frame
    timerReset_ = false;
  }
  // The browser calls back once it has shown the last frame: the time since is what that frame
  // cost, drawing included (a script's frames are paced by it instead).
  if (measured && !fixed) scale_.frameDrawn(dt);
  // Hidden, the browser's own frames keep nothing moving; a script's frames always advance.
  if (hidden_ && !fixed) return;
  fitCanvas();
  world_.frame(fixed ? *fixed : float(std::clamp(dt, 0.0, kMaxFrameSeconds)));
  if (backHeld_) {
    world_.service<ef::Input>().keyEvent(ef::Key::Back, false);
    backHeld_ = false;
  }
  bool cursor = world_.service<ef::Input>().cursorVisible();
  if (cursor != cursorShown_) {
    cursorShown_ = cursor;
    EM_ASM({ document.getElementById('canvas').style.cursor = $0 ? '' : 'none'; }, cursor ? 1 : 0);
  }
  renderer_->setWorldScale(scale_.scale());
  renderer_->render(world_, width_, height_);
  workMs_[frames_ % 60] = emscripten_get_now() - now * 1000.0;
  if (++frames_ == 1) {
    EM_ASM({
      if (Module["onFirstFrame"]) Module["onFirstFrame"]();
    });
    // Not in this task: the browser shows the frame once it returns.
    if (afterFirstFrame_) emscripten_async_call(&WebPage::runAfterFirstFrame, this, 0);
  }
}

void WebPage::runAfterFirstFrame(void* page) {
  auto& self = pageOf(page);
  std::function<void()> fn = std::move(self.afterFirstFrame_);
  self.afterFirstFrame_ = nullptr;
  if (fn) fn();
}

double WebPage::meanWorkMs() const {
  if (frames_ == 0) return 0;
  long n = std::min(frames_, 60L);
  double sum = 0;
  for (long i = 0; i < n; ++i) sum += workMs_[i];
  return sum / double(n);
}

void WebPage::back() {
  if (scripted_ || backHeld_) return;
  // Held for one frame, as a key pressed and let go: the game reads it either way.
  world_.service<ef::Input>().keyEvent(ef::Key::Back, true);
  backHeld_ = true;
}

void WebPage::onVisibility(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  timerReset_ = true;
  ef::log::info("WEB", hidden ? "page hidden: frames stop" : "page shown: frames resume");
  if (hidden && !scripted_) {
    world_.service<ef::Input>().releaseAll();
    fingers_ = 0;
  }
  world_.service<ef::Audio>().setSuspended(hidden);
}

void WebPage::onTouch(int type, int id, long cssX, long cssY) {
  if (scripted_) return;
  ef::Input& input = world_.service<ef::Input>();
  ef::Vec2 p = toScreen(cssX, cssY);
  switch (type) {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
      ++fingers_;
      input.setPointerPresent(true);
      input.touchDown(id, p);
      break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE: input.touchMove(id, p); break;
    default:  // end or cancel: the finger is gone either way
      input.touchUp(id, p);
      // A touch screen has a pointer only while touched: nothing stays highlighted.
      if (--fingers_ <= 0) {
        fingers_ = 0;
        input.setPointerPresent(false);
      }
      break;
  }
}

void WebPage::onMouse(int type, long cssX, long cssY) {
  if (scripted_) return;
  ef::Input& input = world_.service<ef::Input>();
  if (type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
    input.setPointerPresent(false);
    return;
  }
  input.setPointerPresent(true);
  input.pointerMoveTo(toScreen(cssX, cssY));
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) input.pointerPress();
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) input.pointerRelease();
}

void WebPage::onKey(const std::string& code, bool down) {
  if (scripted_) return;
  if (auto key = keyOf(code)) world_.service<ef::Input>().keyEvent(*key, down);
}

}  // namespace app::web
