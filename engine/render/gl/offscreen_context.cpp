/*
 * Owns a hidden 64 x 64 GLFW window that exists only for its OpenGL 3.3 core context; create() has
 * to succeed before makeCurrent() does anything, and the window lives as long as the object.
 */
#include "engine/render/gl/offscreen_context.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace ef::gl {

std::string glfwLastError() {
  const char* text = nullptr;
  // Reading the error also clears it, so a second call straight after returns an empty string.
  int code = glfwGetError(&text);
  if (code == GLFW_NO_ERROR) return {};
  return text ? std::string(text) : std::string("GLFW error ") + std::to_string(code);
}

OffscreenContext::~OffscreenContext() {
  if (window_) glfwDestroyWindow(window_);
}

bool OffscreenContext::create(std::string& error) {
  if (window_) return true;
  if (!glfwInit()) {
    error = "no display for OpenGL (" + glfwLastError() + "); run under xvfb-run or with DISPLAY set";
    return false;
  }
  // Hints persist from one window to the next, so earlier ones are reset before these are set.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  window_ = glfwCreateWindow(64, 64, "Emberforge (offscreen)", nullptr, nullptr);
  if (!window_) {
    error = "cannot create an OpenGL 3.3 context (" + glfwLastError() + ")";
    return false;
  }
  glfwMakeContextCurrent(window_);
  return true;
}

void OffscreenContext::makeCurrent() {
  if (window_) glfwMakeContextCurrent(window_);
}

}  // namespace ef::gl
