#include "game/fx/icons.hpp"

#include <utility>

#include "engine/ui/sprites.hpp"
#include "game/fx/grade_marks.hpp"

namespace game::icons {

namespace {

// Shapes in the sprite registry's terms: q in -1..1, set d (and shade, alpha).
const std::pair<const char*, const char*> kIcons[] = {
    {"coin", R"GLSL(
  float r = length(q);
  d = r - 0.96;
  float ring = abs(r - 0.74) - 0.05;
  shade = mix(1.0, 0.78, cov(ring, px));
  float mark = sdStar5(q, 0.38, 0.5);
  shade = mix(shade, 0.86, cov(mark, px));)GLSL"},
    {"gem", R"GLSL(
  d = sdPoly(q, vec2(-0.52, 0.55), vec2(0.52, 0.55), vec2(0.92, 0.12), vec2(0.0, -0.88), vec2(-0.92, 0.12), 5);
  float top = q.y - 0.12;
  shade = top > 0.0 ? 1.18 : (q.x < 0.0 ? 0.92 : 0.74);
  if (top > 0.0 && abs(q.x) < 0.3 + (q.y - 0.12) * 0.1) shade = 1.32;)GLSL"},
    {"book", R"GLSL(
  vec2 m = vec2(abs(q.x), q.y);
  d = sdPoly(m, vec2(0.06, 0.5), vec2(0.92, 0.66), vec2(0.92, -0.5), vec2(0.06, -0.66), vec2(0.0), 4);
  float lines = abs(fract(q.y * 5.0 + 0.5) - 0.5) * 0.2;
  bool inside = m.x > 0.22 && m.x < 0.78 && q.y > -0.35 && q.y < 0.42;
  shade = inside ? mix(0.72, 1.0, smoothstep(0.01, 0.02 + px, lines)) : 1.0;)GLSL"},
    {"sword", R"GLSL(
  vec2 s = rot(q, -0.785398);
  float blade = sdPoly(s, vec2(-0.14, -0.3), vec2(0.14, -0.3), vec2(0.14, 0.86), vec2(0.0, 1.12), vec2(-0.14, 0.86), 5);
  float guard = sdRoundBox(s - vec2(0.0, -0.36), vec2(0.42, 0.08), 0.05);
  float grip = sdBox(s - vec2(0.0, -0.64), vec2(0.085, 0.24));
  float pommel = length(s - vec2(0.0, -0.94)) - 0.13;
  float hilt = min(min(guard, grip), pommel);
  d = min(blade, hilt);
  shade = mix(1.15, 0.62, cov(hilt, px));)GLSL"},
    {"hammer", R"GLSL(
  vec2 s = rot(q, 0.5);
  float head = sdRoundBox(s - vec2(0.0, 0.5), vec2(0.58, 0.24), 0.06);
  float handle = sdRoundBox(s - vec2(0.0, -0.25), vec2(0.12, 0.66), 0.06);
  d = min(head, handle);
  shade = mix(0.65, 1.1, cov(head, px));)GLSL"},
    {"shop", R"GLSL(
  float awning = sdPoly(q, vec2(-0.86, 0.2), vec2(0.86, 0.2), vec2(0.72, 0.72), vec2(-0.72, 0.72), vec2(0.0), 4);
  float body = sdBox(q - vec2(0.0, -0.38), vec2(0.7, 0.5));
  d = min(awning, body);
  float stripe = step(0.5, fract(q.x * 2.2 + 0.25));
  float door = sdBox(q - vec2(0.32, -0.5), vec2(0.18, 0.38));
  shade = q.y > 0.2 ? mix(1.0, 0.72, stripe) : mix(1.0, 0.6, cov(door, px));)GLSL"},
    {"bag", R"GLSL(
  float body = length((q - vec2(0.0, -0.22)) * vec2(1.0, 1.08)) - 0.66;
  float neck = sdTriangle(q, vec2(-0.42, 0.78), vec2(0.42, 0.78), vec2(0.0, 0.36)) - 0.04;
  d = min(body, neck);
  float tie = sdBox(q - vec2(0.0, 0.4), vec2(0.26, 0.06));
  d = min(d, tie);
  shade = mix(1.0, 0.62, cov(tie, px));)GLSL"},
};

}  // namespace

void registerAll() {
  static const bool added = [] {
    for (const auto& [name, shape] : kIcons) ef::sprites::addIcon(name, shape);
    game::registerGradeMarkIcons();
    return true;
  }();
  (void)added;
}

}  // namespace game::icons
