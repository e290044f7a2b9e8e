#include "app/desktop/desktop.hpp"

#include "engine/render/gl/gl_api.hpp"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/desktop/window_input.hpp"
#include "app/ground_probe.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/offscreen_context.hpp"

namespace app {

namespace {

// Taken while the program loads, before main runs: the start the first frame is timed from.
const std::chrono::steady_clock::time_point kLoaded = std::chrono::steady_clock::now();

long long millisecondsSinceStart() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kLoaded).count();
}

// Shared between the callbacks and frame(): callbacks raise screenshotWanted and timerReset, and
// frame() clears them once it has acted. world and hooks are borrowed, and open() sets them before
// any callback can read them.
struct WindowState {
  ef::World* world = nullptr;
  const DesktopHooks* hooks = nullptr;
  FocusState focus;
  bool screenshotWanted = false;
  bool timerReset = false;
  // A script plays: the window's own keys, mouse and focus changes do not reach the game.
  bool scripted = false;
};

// Needs the user pointer that open() sets before it registers the callbacks that come here.
WindowState& stateOf(GLFWwindow* w) { return *static_cast<WindowState*>(glfwGetWindowUserPointer(w)); }

IntSize windowSize(GLFWwindow* w) {
  IntSize s;
  glfwGetWindowSize(w, &s.width, &s.height);
  return s;
}

IntSize framebufferSize(GLFWwindow* w) {
  IntSize s;
  glfwGetFramebufferSize(w, &s.width, &s.height);
  return s;
}

// Each GLFW callback knows one half of the state; the other half arrives as nullopt and keeps its
// stored value. The lambda runs only when the combined result flips, so minimising a window that
// has already lost focus does nothing more.
void changeFocus(GLFWwindow* w, std::optional<bool> focused, std::optional<bool> minimized) {
  WindowState& st = stateOf(w);
  if (st.scripted) return;
  applyFocus(st.focus, focused, minimized, st.world->service<ef::Input>(), [&](bool advancing) {
    ef::log::info("DESKTOP", advancing ? "window active: frames resume" : "window inactive: frames stop");
    st.timerReset = true;  // the time away is not a frame
    if (st.hooks->focusChanged) st.hooks->focusChanged(*st.world, advancing);
  });
}

void onKey(GLFWwindow* w, int key, int /*scancode*/, int action, int /*mods*/) {
  if (action == GLFW_REPEAT) return;
  WindowState& st = stateOf(w);
  if (!st.focus.advancing()) return;
  // Noted before the scripted test, so F12 works while a script plays. Without a script it also
  // goes on to the game as a key.
  if (key == GLFW_KEY_F12 && action == GLFW_PRESS) st.screenshotWanted = true;
  if (st.scripted) return;
  if (auto k = keyFromGlfw(key)) st.world->service<ef::Input>().keyEvent(*k, action == GLFW_PRESS);
}

void onCursor(GLFWwindow* w, double x, double y) {
  WindowState& st = stateOf(w);
  if (!st.focus.advancing() || st.scripted) return;
  st.world->service<ef::Input>().pointerMoveTo(cursorToScreen(x, y, windowSize(w), framebufferSize(w)));
}

void onButton(GLFWwindow* w, int button, int action, int /*mods*/) {
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  WindowState& st = stateOf(w);
  if (!st.focus.advancing() || st.scripted) return;
  ef::Input& input = st.world->service<ef::Input>();
  // Press where the button went down, even if no motion was reported before it.
  double x = 0, y = 0;
  glfwGetCursorPos(w, &x, &y);
  input.pointerMoveTo(cursorToScreen(x, y, windowSize(w), framebufferSize(w)));
  if (action == GLFW_PRESS)
    input.pointerPress();
  else
    input.pointerRelease();
}

void onEnter(GLFWwindow* w, int entered) {
  WindowState& st = stateOf(w);
  // Not held back while frames are stopped, unlike keys and motion: the pointer can enter or leave
  // an unfocused window, and its presence must still be right on return.
  if (!st.scripted) st.world->service<ef::Input>().setPointerPresent(entered != 0);
}
void onFocus(GLFWwindow* w, int focused) { changeFocus(w, focused != 0, std::nullopt); }
void onIconify(GLFWwindow* w, int iconified) { changeFocus(w, std::nullopt, iconified != 0); }

void onGlfwError(int code, const char* text) { ef::log::warn("DESKTOP", "GLFW ", code, ": ", text ? text : ""); }

// A free name in the working folder.
std::string nextScreenshotPath() {
  std::string base = screenshotFileName(std::time(nullptr));
  std::string path = base;
  // Dropping four characters removes ".png", so a second shot within the same second ends in
  // "-2.png". The bound on n ends the search even if each name is taken.
  for (int n = 2; std::filesystem::exists(path) && n < 1000; ++n)
    path = base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".png";
  return path;
}

// The display's refresh interval, the frame budget of the 3D scale (60 Hz when unknown).
double frameBudget() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
  // A missing mode or a rate below 24 counts as unknown. A 144 Hz display gives a budget of about
  // 6.9 ms; one reporting 0 gives 16.7 ms.
  int hz = mode && mode->refreshRate >= 24 ? mode->refreshRate : 60;
  return 1.0 / double(hz);
}

}  // namespace

GLFWwindow* openGameWindow(IntSize size, bool visible) {
  // GLFW keeps hints from one window to the next, so settings left by an earlier window are
  // cleared first.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  // macOS grants a core context of this version only when it is forward compatible.
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  // The window grows with the monitor's content scale, which is why open() passes that scale to
  // fitWindowSize.
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
  // No multisampled window: the renderer multisamples the 3D part itself where that is cheap,
  // and a software driver pays for every sample of every pixel, UI included.
  glfwWindowHint(GLFW_SAMPLES, 0);
  // Null on failure; otherwise the caller owns the window and must destroy it.
  return glfwCreateWindow(size.width, size.height, "Emberforge", nullptr, nullptr);
}

WindowPainter::WindowPainter(double budgetSeconds) : renderer_(std::make_unique<ef::gl::GlRenderer>()) {
  renderer_->setGroundQuery(physicsGround());
  // Four samples smooth the low-poly edges on a GPU; a software driver would spend most of
  // its frame on them.
  renderer_->setWorldSamples(renderer_->softwareDriver() ? 0 : 4);
  scale_.setBudget(budgetSeconds);
}

// Defined here because the header only declares GlRenderer, and unique_ptr needs the complete type
// to delete it.
WindowPainter::~WindowPainter() = default;

void WindowPainter::paint(ef::World& world, int fbw, int fbh) {
  if (fbw != lastWidth_ || fbh != lastHeight_) {
    scale_.reset();  // a new size starts at full resolution
    lastWidth_ = fbw;
    lastHeight_ = fbh;
  }
  // This scale comes from earlier frames; the time of the frame being painted arrives afterwards
  // through shown().
  renderer_->setWorldScale(scale_.scale());
  // Framebuffer 0 is the window's own. A binding left by other drawing would send the frame
  // elsewhere.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  renderer_->render(world, fbw, fbh);
}

void WindowPainter::shown(double seconds) { scale_.frameDrawn(seconds); }

struct DesktopWindow::Impl {
  ef::World& world;
  DesktopHooks hooks;
  GLFWwindow* win = nullptr;
  std::unique_ptr<WindowPainter> painter;
  WindowState st;
  int64_t shown = 0;
  double last = 0;
  // Fixed frames: when the next one is due on the clock.
  double due = 0;
  bool paced = false;
  bool screenHeld = false;

  Impl(ef::World& w, DesktopHooks h) : world(w), hooks(std::move(h)) {}

  IntSize syncScreen() {
    IntSize fb = framebufferSize(win);
    IntSize ws = windowSize(win);
    if (screenHeld) return fb;
    world.screen().width = fb.width;
    world.screen().height = fb.height;
    world.screen().dpiScale = ws.width > 0 ? float(fb.width) / float(ws.width) : 1.0f;
    return fb;
  }

  // Can be called more than once: a failed open() calls it, and the destructor calls it again.
  void close() {
    if (!win) return;
    painter.reset();  // the renderer goes while its context is still current
    glfwSetWindowUserPointer(win, nullptr);
    // GLFW itself stays up: other contexts of this process (an offscreen one) may still be in use.
    glfwDestroyWindow(win);
    win = nullptr;
  }
};

DesktopWindow::DesktopWindow(ef::World& world, DesktopHooks hooks)
    : impl_(std::make_unique<Impl>(world, std::move(hooks))) {}

DesktopWindow::~DesktopWindow() { impl_->close(); }

bool DesktopWindow::open(const Options& opts, std::string& why) {
  Impl& m = *impl_;
#if defined(__GLIBC__)
  // A software driver keeps drawing targets and textures in the process's own heap. Left to
  // itself the allocator takes a freed large block as the size to keep in the heap from then on,
  // so a target made again after the 3D scale changed stays resident beside the freed one; a
  // fixed threshold gives every block of a megabyte or more back to the system when it goes.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  glfwSetErrorCallback(onGlfwError);
  if (!glfwInit()) {
    why = "cannot open a window: no display (" + ef::gl::glfwLastError() + ")";
    return false;
  }
  IntSize wanted{opts.width, opts.height};
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    int ax = 0, ay = 0;
    IntSize area;
    glfwGetMonitorWorkarea(monitor, &ax, &ay, &area.width, &area.height);
    float sx = 1, sy = 1;
    glfwGetMonitorContentScale(monitor, &sx, &sy);
    IntSize fitted = fitWindowSize(wanted, area, sy);
    if (fitted.width != wanted.width || fitted.height != wanted.height)
      ef::log::info("DESKTOP", "window ", wanted.width, "x", wanted.height, " shrunk to ", fitted.width, "x",
                    fitted.height, " to fit the screen");
    wanted = fitted;
  }
  m.win = openGameWindow(wanted, true);
  if (!m.win) {
    why = "cannot open an OpenGL 3.3 window (" + ef::gl::glfwLastError() + ")";
    return false;
  }
  glfwSetWindowSizeLimits(m.win, 180, 320, GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwMakeContextCurrent(m.win);
  glfwSwapInterval(1);
  m.painter = std::make_unique<WindowPainter>(frameBudget());
  if (!m.painter->renderer().ok()) {
    why = "cannot draw: " + m.painter->renderer().error();
    m.close();
    return false;
  }
  m.st.world = &m.world;
  m.st.hooks = &m.hooks;
  glfwSetWindowUserPointer(m.win, &m.st);
  glfwSetKeyCallback(m.win, onKey);
  glfwSetCursorPosCallback(m.win, onCursor);
  glfwSetMouseButtonCallback(m.win, onButton);
  glfwSetCursorEnterCallback(m.win, onEnter);
  glfwSetWindowFocusCallback(m.win, onFocus);
  glfwSetWindowIconifyCallback(m.win, onIconify);
  m.syncScreen();
  if (m.hooks.windowOpened) m.hooks.windowOpened(m.world);
  m.last = glfwGetTime();
  return true;
}

bool DesktopWindow::frame(std::optional<float> fixed) {
  Impl& m = *impl_;
  if (!m.win || glfwWindowShouldClose(m.win)) return false;
  if (m.st.focus.advancing() || fixed)
    glfwPollEvents();
  else
    glfwWaitEventsTimeout(0.1);  // idle while away, but keep redrawing for the compositor
  if (glfwWindowShouldClose(m.win)) return false;
  if (m.hooks.quitRequested && m.hooks.quitRequested(m.world)) return false;
  IntSize fb = m.syncScreen();
  double now = glfwGetTime();
  double dt = now - m.last;
  m.last = now;
  if (m.st.timerReset) {
    dt = 0;
    m.st.timerReset = false;
  }
  if (fixed) {
    // A script's frames always advance (focus or not), each by the fixed step, no faster than
    // the clock.
    if (!m.paced) {
      m.paced = true;
      m.due = now;
    }
    m.due += *fixed;
    if (m.due > now) std::this_thread::sleep_for(std::chrono::duration<double>(m.due - now));
    if (now - m.due > 0.25) m.due = now;  // far behind (a slow frame): do not race to catch up
    if (m.screenHeld || (fb.width > 0 && fb.height > 0)) m.world.frame(*fixed);
  } else if (m.st.focus.advancing() && fb.width > 0 && fb.height > 0) {
    m.world.frame(clampFrameSeconds(dt));
  }
  bool cursorShown = m.world.service<ef::Input>().cursorVisible();
  if (cursorShown != (glfwGetInputMode(m.win, GLFW_CURSOR) == GLFW_CURSOR_NORMAL))
    glfwSetInputMode(m.win, GLFW_CURSOR, cursorShown ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
  if (fb.width <= 0 || fb.height <= 0) return true;  // minimised: nothing to draw into
  double drawStart = glfwGetTime();
  m.painter->paint(m.world, fb.width, fb.height);
  glfwSwapBuffers(m.win);
  m.painter->shown(glfwGetTime() - drawStart);
  if (++m.shown == 1) ef::log::info("DESKTOP", "first frame on screen ", millisecondsSinceStart(), " ms after start");
  if (m.st.screenshotWanted) {
    m.st.screenshotWanted = false;
    std::string path = nextScreenshotPath();
    if (saveScreenshot(path)) {
      std::string full = std::filesystem::absolute(path).string();
      std::printf("screenshot: %s\n", full.c_str());
      std::fflush(stdout);
      ef::log::info("DESKTOP", "screenshot written to ", full);
    }
  }
  return true;
}

// While on, focus changes are not recorded either: st.focus keeps the value it had when the script
// took over.
void DesktopWindow::takeInputFromScript(bool on) { impl_->st.scripted = on; }

void DesktopWindow::holdScreen(bool on) { impl_->screenHeld = on; }

bool DesktopWindow::saveScreenshot(const std::string& path) {
  Impl& m = *impl_;
  // False before open() has succeeded, and below also while the framebuffer has no area.
  if (!m.win || !m.painter) return false;
  IntSize fb = framebufferSize(m.win);
  if (fb.width <= 0 || fb.height <= 0) return false;
  return m.painter->renderer().saveScreenshot(m.world, path, fb.width, fb.height);
}

int runWindow(ef::World& world, const Options& opts, const DesktopHooks& hooks) {
  DesktopWindow window(world, hooks);
  std::string why;
  if (!window.open(opts, why)) {
    std::fprintf(stderr, "emberforge: %s\n", why.c_str());
    return 1;
  }
  // The body is empty because frame() does all the work; a closed window and a quit request both
  // end the loop and return 0.
  while (window.frame()) {
  }
  return 0;
}

int renderHeadlessScreenshot(ef::World& world, const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "emberforge: screenshot size %dx%d is not a picture\n", width, height);
    return 1;
  }
  ef::gl::OffscreenContext context;
  std::string why;
  if (!context.create(why)) {
    std::fprintf(stderr, "emberforge: cannot draw the screenshot: %s\n", why.c_str());
    return 1;
  }
  int code = 0;
  {
    // Declared after the context and inside its own block, so its GL resources go while that
    // context still exists.
    ef::gl::GlRenderer renderer;
    renderer.setGroundQuery(physicsGround());
    if (!renderer.ok()) {
      std::fprintf(stderr, "emberforge: cannot draw the screenshot: %s\n", renderer.error().c_str());
      code = 1;
    } else if (!renderer.saveScreenshot(world, path, width, height)) {
      std::fprintf(stderr, "emberforge: cannot write the screenshot to %s\n", path.c_str());
      code = 1;
    }
  }
  return code;
}

}  // namespace app
