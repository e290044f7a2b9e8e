#pragma once
// OffscreenContext: an OpenGL 3.3 core context on a hidden window, for drawing into a
// framebuffer object when there is no window to show (screenshots of a headless run, tests,
// benchmarks). Needs a display (an X server, or Xvfb); says why when there is none.
//
//   OffscreenContext ctx;  if (!ctx.create(error)) { ... error ... }
//   ctx.makeCurrent()      after another context was made current on this thread
//   ~OffscreenContext      destroys the hidden window (GLFW itself stays initialised)

#include <string>

struct GLFWwindow;

namespace ef::gl {

class OffscreenContext {
 public:
  OffscreenContext() = default;
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  bool create(std::string& error);
  void makeCurrent();
  [[nodiscard]] bool ok() const { return window_ != nullptr; }

 private:
  GLFWwindow* window_ = nullptr;
};

// GLFW's last error as text ("" when none), for messages.
[[nodiscard]] std::string glfwLastError();

}  // namespace ef::gl
