// emberforge_web: the game in the page's canvas (groundwork for the browser front end).
// It boots the world as the other front ends do, loads the main menu and lets the browser's
// animation frames drive world.frame() and the renderer, drawing into a WebGL 2 context on
// #canvas at the device's pixel ratio. The mouse is the pointer and Escape the back key, so a
// desktop browser can already play; touch, the browser's back button, visibility, vibration and
// saves kept in IndexedDB come with the front end proper.
//
// The page (web/index.html) sees:
//   Module.onFirstFrame()       called once, after the first frame is drawn
//   Module.onWebGlMissing(why)  called instead when no WebGL 2 context can be made
//   Module.onStartFailed(why)   called instead when the game cannot start (an unknown ?scene=)
//   _ef_web_scene()             the active scene's name (read-only, for tests)
//   _ef_web_frames()            frames drawn so far
//   _ef_web_frame_ms()          mean time of the last 60 frames' own work (update + draw calls)
// and reads ?scene=NAME from its address (the --scene option of the other front ends).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/ad_overlay.hpp"
#include "app/game_setup.hpp"
#include "app/ground_probe.hpp"
#include "app/options.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/openal/openal_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/gl/gl_api.hpp"
#include "engine/render/gl/gl_renderer.hpp"

namespace {

constexpr const char* kCanvas = "#canvas";
// Where the data folder lives in the module's file system (in memory until it is backed by
// the browser's storage).
constexpr const char* kDataFolder = "/emberforge";
constexpr double kMaxFrameSeconds = 0.1;  // a longer gap (a tab away, a stall) is not one frame

struct Page {
  ef::World world;
  std::unique_ptr<ef::gl::GlRenderer> renderer;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  int width = 0, height = 0;  // the canvas's drawing buffer, pixels
  double pixelRatio = 1;
  double lastSeconds = 0;
  long frames = 0;
  std::string sceneName;
  double workMs[60] = {};
};

Page* page = nullptr;

// Drawing buffer = CSS size x device pixel ratio, so nothing is stretched or blurred.
void fitCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  double ratio = emscripten_get_device_pixel_ratio();
  int w = std::max(1, int(std::lround(cssW * ratio)));
  int h = std::max(1, int(std::lround(cssH * ratio)));
  if (w != page->width || h != page->height) {
    emscripten_set_canvas_element_size(kCanvas, w, h);
    page->width = w;
    page->height = h;
  }
  page->pixelRatio = ratio;
  ef::Screen& s = page->world.screen();
  s.width = w;
  s.height = h;
  s.dpiScale = float(ratio);
}

// CSS pixels from the canvas's top-left corner to screen pixels from its bottom-left.
ef::Vec2 toScreen(long x, long y) {
  return {float(double(x) * page->pixelRatio), float(double(page->height) - double(y) * page->pixelRatio)};
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  ef::Input& input = page->world.service<ef::Input>();
  input.pointerMoveTo(toScreen(e->targetX, e->targetY));
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) input.pointerPress();
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) input.pointerRelease();
  return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  if (e->repeat) return EM_FALSE;
  std::string code = e->code;
  ef::Key key;
  if (code == "Escape")
    key = ef::Key::Back;
  else if (code == "ArrowLeft")
    key = ef::Key::Left;
  else if (code == "ArrowRight")
    key = ef::Key::Right;
  else if (code == "ArrowUp")
    key = ef::Key::Up;
  else if (code == "ArrowDown")
    key = ef::Key::Down;
  else if (code == "KeyW")
    key = ef::Key::W;
  else if (code == "KeyA")
    key = ef::Key::A;
  else if (code == "KeyS")
    key = ef::Key::S;
  else if (code == "KeyD")
    key = ef::Key::D;
  else if (code == "Space")
    key = ef::Key::Space;
  else if (code == "Enter" || code == "NumpadEnter")
    key = ef::Key::Enter;
  else
    return EM_FALSE;
  page->world.service<ef::Input>().keyEvent(key, type == EMSCRIPTEN_EVENT_KEYDOWN);
  return EM_TRUE;
}

void frame() {
  double now = emscripten_get_now() / 1000.0;
  double dt = page->frames == 0 ? 1.0 / 60.0 : std::clamp(now - page->lastSeconds, 0.0, kMaxFrameSeconds);
  page->lastSeconds = now;
  fitCanvas();
  page->world.frame(float(dt));
  page->renderer->render(page->world, page->width, page->height);
  page->workMs[page->frames % 60] = emscripten_get_now() - now * 1000.0;
  if (++page->frames == 1) {
    EM_ASM({
      if (Module.onFirstFrame) Module.onFirstFrame();
    });
  }
}

bool openContext(std::string& why) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;  // WebGL 2 = OpenGL ES 3.0, the renderer's ES dialect
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_TRUE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  page->context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (page->context <= 0) {
    why = "this browser offers no WebGL 2 context";
    return false;
  }
  emscripten_webgl_make_context_current(page->context);
  return true;
}

void reportNoWebGl(const std::string& why) {
  std::fprintf(stderr, "emberforge: %s\n", why.c_str());
  EM_ASM(
      {
        if (Module.onWebGlMissing) Module.onWebGlMissing(UTF8ToString($0));
      },
      why.c_str());
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* ef_web_scene() {
  if (!page) return "";
  page->sceneName = page->world.scenes().activeName();
  return page->sceneName.c_str();
}
EMSCRIPTEN_KEEPALIVE long ef_web_frames() { return page ? page->frames : 0; }
EMSCRIPTEN_KEEPALIVE double ef_web_frame_ms() {
  if (!page || page->frames == 0) return 0;
  long n = std::min(page->frames, 60L);
  double sum = 0;
  for (long i = 0; i < n; ++i) sum += page->workMs[i];
  return sum / double(n);
}
}

namespace {
// The page address's ?scene=NAME, or "" (then the main menu).
std::string sceneFromAddress() {
  const char* v = emscripten_run_script_string("new URLSearchParams(location.search).get('scene') || ''");
  return v ? v : "";
}
}  // namespace

int main() {
  ef::log::setMinLevel(ef::log::Level::Warn);
  page = new Page();  // lives as long as the page: the browser loop outlasts main()

  app::Options opts;
  opts.dataDir = kDataFolder;
  opts.scene = sceneFromAddress();
  std::string error;
  if (!app::setupGame(page->world, opts, /*windowed=*/true, error) || !app::startFirstScene(page->world, opts, error)) {
    std::fprintf(stderr, "emberforge: %s\n", error.c_str());
    EM_ASM(
        {
          if (Module.onStartFailed) Module.onStartFailed(UTF8ToString($0));
        },
        error.c_str());
    return 2;
  }
  app::installAdOverlay(page->world);

  std::string why;
  if (!openContext(why)) {
    reportNoWebGl(why);
    return 1;
  }
  page->renderer = std::make_unique<ef::gl::GlRenderer>();
  page->renderer->setGroundQuery(app::physicsGround());  // blob shadows land on the physics ground
  if (!page->renderer->ok()) {
    reportNoWebGl("cannot draw: " + page->renderer->error());
    return 1;
  }
  // The browser holds sound until the first touch or click; the context resumes then.
  if (auto backend = ef::OpenALBackend::create()) page->world.service<ef::Audio>().setBackend(std::move(backend));

  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, onMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);

  fitCanvas();
  // 0: the browser's own pace (requestAnimationFrame); false: main returns, the loop goes on.
  emscripten_set_main_loop(frame, 0, false);
  return 0;
}
