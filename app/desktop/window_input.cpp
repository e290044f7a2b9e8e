/*
 * Converts window-system values into the engine's terms, using GLFW only for its key constants, so
 * it runs without a window. applyFocus is the one function that changes state handed to it: it
 * updates a FocusState and reports only real transitions.
 */
#include "app/desktop/window_input.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

namespace app {

std::optional<ef::Key> keyFromGlfw(int key) {
  switch (key) {
    case GLFW_KEY_ESCAPE: return ef::Key::Back;
    case GLFW_KEY_LEFT: return ef::Key::Left;
    case GLFW_KEY_RIGHT: return ef::Key::Right;
    case GLFW_KEY_UP: return ef::Key::Up;
    case GLFW_KEY_DOWN: return ef::Key::Down;
    case GLFW_KEY_W: return ef::Key::W;
    case GLFW_KEY_A: return ef::Key::A;
    case GLFW_KEY_S: return ef::Key::S;
    case GLFW_KEY_D: return ef::Key::D;
    case GLFW_KEY_SPACE: return ef::Key::Space;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return ef::Key::Enter;
    case GLFW_KEY_F12: return ef::Key::F12;
    default: return std::nullopt;
  }
}

ef::Vec2 cursorToScreen(double x, double y, IntSize window, IntSize fb) {
  // Scales to pixels, then flips y. With a 540 x 960 window over 1080 x 1920 pixels, (100, 200)
  // becomes (200, 1520).
  double sx = window.width > 0 ? double(fb.width) / double(window.width) : 1.0;
  double sy = window.height > 0 ? double(fb.height) / double(window.height) : 1.0;
  return {float(x * sx), float(double(fb.height) - y * sy)};
}

float clampFrameSeconds(double seconds) {
  if (!(seconds > 0)) return 0;  // also NaN
  return float(std::min(seconds, double(kMaxFrameSeconds)));
}

IntSize fitWindowSize(IntSize wanted, IntSize area, float scale) {
  if (wanted.width <= 0 || wanted.height <= 0) return wanted;
  if (!(scale > 0)) scale = 1;
  if (area.width <= 0 || area.height <= 0) return wanted;
  // Leave room for the window's frame and title bar.
  double roomW = area.width * 0.95 / scale, roomH = area.height * 0.9 / scale;
  // The tighter side decides, and 1.0 keeps the window from growing. Wanting 540 x 960 in a 1366 x
  // 768 area at scale 1 leaves 691.2 units of height, so k is 0.72 and the result 389 x 691.
  double k = std::min({1.0, roomW / wanted.width, roomH / wanted.height});
  return {std::max(1, int(std::lround(wanted.width * k))), std::max(1, int(std::lround(wanted.height * k)))};
}

bool applyFocus(FocusState& state, std::optional<bool> focused, std::optional<bool> minimized, ef::Input& input,
                const std::function<void(bool)>& notify) {
  bool before = state.advancing();
  if (focused) state.focused = *focused;
  if (minimized) state.minimized = *minimized;
  bool after = state.advancing();
  // Compares the combined state, so repeated or overlapping events neither release keys nor notify
  // twice.
  if (before == after) return false;
  // Keys released while away never reach us; let go of everything now.
  if (!after) input.releaseAll();
  if (notify) notify(after);
  return true;
}

std::string screenshotFileName(std::time_t when) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  char buf[64];
  std::strftime(buf, sizeof buf, "emberforge-%Y%m%d-%H%M%S.png", &local);
  return buf;
}

}  // namespace app
