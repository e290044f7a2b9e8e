#pragma once
// The pieces of the window front end that need no window: key mapping, pointer conversion,
// frame-time clamping, window fitting, focus handling and screenshot names.
//
//   keyFromGlfw(key)                     the game key of a GLFW key code, if it has one
//   cursorToScreen(x, y, win, fb)        GLFW cursor (window units, top-left origin) to screen
//                                        pixels (framebuffer, bottom-left origin)
//   clampFrameSeconds(dt)                a real frame time the world may take in one frame
//   fitWindowSize(want, area, scale)     the window size that fits the work area, same shape
//   FocusState / applyFocus(...)         frames advance only while focused and not minimised
//   screenshotFileName(time)             emberforge-YYYYMMDD-HHMMSS.png (local time)

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "engine/input/input.hpp"
#include "engine/math/math.hpp"

namespace ef {
class World;
}

namespace app {

inline constexpr float kMaxFrameSeconds = 0.1f;

struct IntSize {
  int width = 0;
  int height = 0;
};

[[nodiscard]] std::optional<ef::Key> keyFromGlfw(int glfwKey);
[[nodiscard]] ef::Vec2 cursorToScreen(double x, double y, IntSize window, IntSize framebuffer);
[[nodiscard]] float clampFrameSeconds(double seconds);
// `scale` is the monitor's content scale (window units become scale x as many pixels).
[[nodiscard]] IntSize fitWindowSize(IntSize wanted, IntSize workArea, float scale);

struct FocusState {
  bool focused = true;  // assumed until the window system says otherwise
  bool minimized = false;
  [[nodiscard]] bool advancing() const { return focused && !minimized; }
};

// Records a focus or minimise change; when advancing stops or resumes, releases every held
// key and the pointer (on stopping) and calls notify(advancing). Returns true on a change.
bool applyFocus(FocusState& state, std::optional<bool> focused, std::optional<bool> minimized, ef::Input& input,
                const std::function<void(bool advancing)>& notify);

[[nodiscard]] std::string screenshotFileName(std::time_t when);

}  // namespace app
