/*
 * Keeps the icons as pairs of a name and a GLSL snippet and passes them to the sprite registry. A
 * snippet works out d, a signed distance that is negative inside the shape and positive outside,
 * for the point q, and most then set shade to tell the parts apart. Parts are joined with min, cut
 * away with max, and turned into outlines with abs(distance) minus half a width. Registration
 * walks the table and then adds the grade marks, all within the first call of registerAll().
 */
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
    {"trophy", R"GLSL(
  float cup = sdPoly(q, vec2(-0.62, 0.82), vec2(0.62, 0.82), vec2(0.42, 0.02), vec2(-0.42, 0.02), vec2(0.0), 4);
  cup = min(cup, length(q - vec2(0.0, 0.06)) - 0.4);
  float handles = min(abs(length(q - vec2(-0.6, 0.5)) - 0.2) - 0.07, abs(length(q - vec2(0.6, 0.5)) - 0.2) - 0.07);
  float stem = sdBox(q - vec2(0.0, -0.36), vec2(0.1, 0.22));
  float foot = sdRoundBox(q - vec2(0.0, -0.72), vec2(0.46, 0.13), 0.05);
  d = min(min(cup, handles), min(stem, foot));
  shade = q.y < -0.55 ? 0.7 : (q.x < 0.0 ? 1.12 : 0.9);)GLSL"},
    {"cards", R"GLSL(
  float back = sdRoundBox(rot(q - vec2(-0.2, 0.08), 0.26), vec2(0.42, 0.62), 0.1);
  float front = sdRoundBox(rot(q - vec2(0.2, -0.06), -0.16), vec2(0.42, 0.62), 0.1);
  d = min(back, front);
  float inner = sdRoundBox(rot(q - vec2(0.2, -0.06), -0.16), vec2(0.28, 0.48), 0.06);
  float blade = sdSegment(rot(q - vec2(0.2, -0.06), -0.16), vec2(0.0, -0.3), vec2(0.0, 0.36)) - 0.05;
  shade = front < 0.0 ? (blade < 0.0 ? 1.2 : (inner < 0.0 ? 0.8 : 1.0)) : 0.62;)GLSL"},
    {"pennant", R"GLSL(
  float pole = sdBox(q - vec2(-0.62, 0.0), vec2(0.07, 0.92));
  float flag = sdPoly(q, vec2(-0.55, 0.82), vec2(0.7, 0.82), vec2(0.7, -0.36), vec2(0.08, -0.05), vec2(-0.55, -0.36), 5);
  d = min(pole, flag);
  shade = pole < 0.0 ? 0.7 : mix(1.0, 0.82, step(0.0, q.y - 0.42));)GLSL"},
    {"shield", R"GLSL(
  float top = sdBox(q - vec2(0.0, 0.42), vec2(0.76, 0.42));
  float low = length(q - vec2(0.0, 0.1)) - 0.76;
  float tip = sdTriangle(q, vec2(-0.7, 0.0), vec2(0.7, 0.0), vec2(0.0, -0.92));
  d = max(min(top, min(low, tip)), q.y - 0.84);
  float cross = min(sdBox(q - vec2(0.0, 0.08), vec2(0.1, 0.7)), sdBox(q - vec2(0.0, 0.3), vec2(0.6, 0.1)));
  shade = cross < 0.0 ? 1.25 : (q.x < 0.0 ? 1.0 : 0.82);)GLSL"},
    {"lantern", R"GLSL(
  float ring = abs(length(q - vec2(0.0, 0.82)) - 0.14) - 0.05;
  float cap = sdPoly(q, vec2(-0.46, 0.5), vec2(0.46, 0.5), vec2(0.2, 0.7), vec2(-0.2, 0.7), vec2(0.0), 4);
  float glass = sdRoundBox(q - vec2(0.0, -0.04), vec2(0.38, 0.52), 0.12);
  float base = sdRoundBox(q - vec2(0.0, -0.66), vec2(0.46, 0.1), 0.04);
  d = min(min(ring, cap), min(glass, base));
  float flame = length((q - vec2(0.0, -0.06)) * vec2(1.6, 1.0)) - 0.2;
  shade = glass < 0.0 && base > 0.0 ? (flame < 0.0 ? 1.35 : 0.9) : 0.66;)GLSL"},
    {"shirt", R"GLSL(
  vec2 m = vec2(abs(q.x), q.y);
  d = sdPoly(m, vec2(0.0, 0.72), vec2(0.3, 0.72), vec2(0.9, 0.36), vec2(0.66, 0.02), vec2(0.0, 0.02), 5);
  d = min(d, sdBox(q - vec2(0.0, -0.38), vec2(0.5, 0.46)));
  float neck = length(q - vec2(0.0, 0.78)) - 0.2;
  d = max(d, -neck);
  float belt = sdBox(q - vec2(0.0, -0.5), vec2(0.5, 0.08));
  shade = belt < 0.0 ? 0.6 : (m.x > 0.5 ? 0.85 : 1.0);)GLSL"},
    {"tiles", R"GLSL(
  vec2 a = abs(q);
  d = sdBox(q, vec2(0.86, 0.86));
  vec2 cell = fract((q + vec2(0.0, 0.0)) * 1.5 + vec2(step(0.5, fract(q.y * 0.75 + 0.5)) * 0.5, 0.0));
  float joint = min(abs(cell.x - 0.5), abs(cell.y - 0.5));
  shade = joint > 0.43 ? 0.55 : (a.x + a.y < 0.9 ? 1.08 : 0.92);)GLSL"},
    {"anvil", R"GLSL(
  float face = sdPoly(q, vec2(-0.92, 0.46), vec2(0.74, 0.46), vec2(0.74, 0.18), vec2(-0.36, 0.18), vec2(-0.92, 0.34), 5);
  float waist = sdBox(q - vec2(0.1, -0.12), vec2(0.22, 0.32));
  float foot = sdPoly(q, vec2(-0.5, -0.44), vec2(0.7, -0.44), vec2(0.8, -0.72), vec2(-0.6, -0.72), vec2(0.0), 4);
  d = min(face, min(waist, foot));
  shade = face < 0.0 ? 1.12 : 0.8;)GLSL"},
    {"bag", R"GLSL(
  float body = length((q - vec2(0.0, -0.22)) * vec2(1.0, 1.08)) - 0.66;
  float neck = sdTriangle(q, vec2(-0.42, 0.78), vec2(0.42, 0.78), vec2(0.0, 0.36)) - 0.04;
  d = min(body, neck);
  float tie = sdBox(q - vec2(0.0, 0.4), vec2(0.26, 0.06));
  d = min(d, tie);
  shade = mix(1.0, 0.62, cov(tie, px));)GLSL"},
};

}  // namespace

// To change a shape safely, keep it inside the drawing square and check its extremes. In "shield"
// the top box ends at 0.42 + 0.42 = 0.84, but the circle reaches 0.1 + 0.76 = 0.86, so max with
// q.y - 0.84 trims the bulge to a flat edge. In "sword" the blade is laid out upright and turned
// by 0.785398, an eighth of a turn, so its tip at 1.12 still fits: the square's diagonal reaches
// about 1.41.
void registerAll() {
  // The work sits in the initialiser of a local static, which the language runs once, on the first
  // call, even if two threads arrive together. Later calls find it done and add nothing.
  static const bool added = [] {
    // The C++ compiler sees each snippet as plain text, so a GLSL mistake does not stop the build.
    // sdPoly takes five corners and then the number in use: "book" has four, so it fills the fifth
    // with vec2(0.0) and passes 4, while "gem" uses all five and passes 5. "book" and "shirt" also
    // take abs(q.x), so the corners of one half describe both sides.
    for (const auto& [name, shape] : kIcons) ef::sprites::addIcon(name, shape);
    // These shapes live outside the table, and their function has no once-only guard of its own.
    // Calling it inside this initialiser gives them the same guard.
    game::registerGradeMarkIcons();
    // The value carries no result; the static just needs something to be initialised with.
    return true;
  }();
  (void)added;
}

}  // namespace game::icons
