#pragma once
// Color: linear RGBA floats, 1 = full. Shared by materials, lights, particles and the UI.
//
//   Color c{1, 0.5f, 0, 1};   Color::rgb8(255, 128, 0)   Color::hex(0xff8000)
//   c.withAlpha(a)            the same colour with another alpha
//   a * b                     channel by channel (tints);  c * f scales all four channels
//   lerp(a, b, t)             channel by channel, t clamped to [0, 1]
//   kWhite, kBlack, kClear    the usual constants

#include <algorithm>
#include <cstdint>

namespace ef {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color rgb8(int r, int g, int b, int a = 255) {
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
  }
  // 0xRRGGBB, opaque.
  static constexpr Color hex(uint32_t rgb) {
    return rgb8(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
  }

  [[nodiscard]] constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }

  friend constexpr Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
  }
  friend constexpr Color operator*(const Color& x, float f) { return {x.r * f, x.g * f, x.b * f, x.a * f}; }
  friend constexpr bool operator==(const Color& x, const Color& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

[[nodiscard]] inline Color lerp(const Color& x, const Color& y, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

}  // namespace ef
