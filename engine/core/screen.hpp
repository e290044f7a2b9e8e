#pragma once
// The size of the drawing surface in pixels (the reference portrait size when headless).
namespace ef {
struct Screen {
  int width = 1080;
  int height = 1920;
  float dpiScale = 1.0f;  // framebuffer pixels per window unit
};
}  // namespace ef
