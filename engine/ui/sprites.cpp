/*
 * Keeps the names of the plain shapes and a growing registry of icons, and resolves a sprite name
 * to a kind and an index. The shapes are a fixed table, while the icons start from the engine's
 * own set and can be added or replaced at run time. Each icon is a GLSL fragment that reads the
 * point q and leaves a signed distance in d; some also set shade or alpha. A version number rises
 * with each change to the icons, so code that builds something from them can tell when its copy is
 * out of date.
 */
#include "engine/ui/sprites.hpp"

#include <algorithm>
#include <array>

#include "engine/core/log.hpp"

namespace ef {

namespace {

// The position in this table is the shape's index: find() returns it and shapeName() looks names
// up by the PlainShape number, so the table and that enum must keep the same order.
constexpr std::array<std::string_view, 8> kShapeNames = {"",       "rounded", "panel",    "bar",
                                                         "circle", "ring",    "vignette", "glow"};

// A speaker, in front of the two sound icons' own lines.
constexpr std::string_view kSpeaker = R"GLSL(
  float box = sdBox(q - vec2(-0.55, 0.0), vec2(0.17, 0.24));
  float cone = sdPoly(q, vec2(-0.45, 0.24), vec2(-0.05, 0.62), vec2(-0.05, -0.62), vec2(-0.45, -0.24), vec2(0.0), 4);
  d = min(box, cone);)GLSL";

// The engine's own icons: what any game's screens and the on-screen stick need.
const std::pair<const char*, const char*> kEngineIcons[] = {
    {"arrow", R"GLSL(
  float shaft = sdBox(q - vec2(-0.25, 0.0), vec2(0.5, 0.15));
  float head = sdTriangle(q, vec2(0.05, 0.62), vec2(0.85, 0.0), vec2(0.05, -0.62));
  d = min(shaft, head);)GLSL"},
    {"arrow_left", R"GLSL(
  q.x = -q.x;
  float shaft = sdBox(q - vec2(-0.25, 0.0), vec2(0.5, 0.15));
  float head = sdTriangle(q, vec2(0.05, 0.62), vec2(0.85, 0.0), vec2(0.05, -0.62));
  d = min(shaft, head);)GLSL"},
    {"chevron", R"GLSL(
  d = min(sdSegment(q, vec2(-0.25, 0.6), vec2(0.3, 0.0)), sdSegment(q, vec2(0.3, 0.0), vec2(-0.25, -0.6))) - 0.16;)GLSL"},
    {"lock", R"GLSL(
  float body = sdRoundBox(q - vec2(0.0, -0.3), vec2(0.62, 0.48), 0.12);
  vec2 s = q - vec2(0.0, 0.2);
  float shackle = s.y > 0.0 ? abs(length(s) - 0.36) - 0.1
                            : length(vec2(abs(abs(s.x) - 0.36), max(-s.y - 0.2, 0.0))) - 0.1;
  d = min(body, shackle);
  float hole = min(length(q - vec2(0.0, -0.2)) - 0.12, sdBox(q - vec2(0.0, -0.42), vec2(0.05, 0.16)));
  shade = mix(1.0, 0.55, cov(hole, px));)GLSL"},
    {"star", R"GLSL(
  d = sdStar5(q - vec2(0.0, -0.06), 0.98, 0.45);)GLSL"},
    {"heart", R"GLSL(
  d = sdHeart(vec2(q.x, q.y + 0.9) * 0.62) / 0.62;)GLSL"},
    {"gear", R"GLSL(
  float a = atan(q.y, q.x);
  float teeth = clamp(cos(a * 8.0) * 3.0, -1.0, 1.0);
  d = length(q) - (0.74 + 0.17 * teeth);
  d = max(d * 0.8, -(length(q) - 0.3));)GLSL"},
    {"sound_on", R"GLSL(
  vec2 w = q - vec2(-0.05, 0.0);
  float a = abs(atan(w.y, w.x));
  float r = length(w);
  float waves = min(abs(r - 0.42) - 0.08, abs(r - 0.74) - 0.08);
  waves = max(waves, (a - 0.8) * r);
  waves = max(waves, -w.x);
  d = min(d, waves);)GLSL"},
    {"sound_off", R"GLSL(
  vec2 c = q - vec2(0.52, 0.0);
  float x = min(sdSegment(c, vec2(-0.26, -0.26), vec2(0.26, 0.26)), sdSegment(c, vec2(-0.26, 0.26), vec2(0.26, -0.26))) - 0.09;
  d = min(d, x);)GLSL"},
    {"pause", R"GLSL(
  d = min(sdRoundBox(q - vec2(-0.32, 0.0), vec2(0.16, 0.66), 0.06), sdRoundBox(q - vec2(0.32, 0.0), vec2(0.16, 0.66), 0.06));)GLSL"},
    {"play", R"GLSL(
  d = sdTriangle(q, vec2(-0.42, 0.62), vec2(0.7, 0.0), vec2(-0.42, -0.62)) - 0.06;)GLSL"},
    {"close", R"GLSL(
  d = min(sdSegment(q, vec2(-0.55, -0.55), vec2(0.55, 0.55)), sdSegment(q, vec2(-0.55, 0.55), vec2(0.55, -0.55))) - 0.15;)GLSL"},
    {"check", R"GLSL(
  d = min(sdSegment(q, vec2(-0.62, 0.02), vec2(-0.17, -0.46)), sdSegment(q, vec2(-0.17, -0.46), vec2(0.66, 0.52))) - 0.15;)GLSL"},
    {"home", R"GLSL(
  float roof = sdTriangle(q, vec2(-0.9, 0.08), vec2(0.0, 0.85), vec2(0.9, 0.08)) - 0.03;
  float body = sdBox(q - vec2(0.0, -0.36), vec2(0.58, 0.46));
  d = min(roof, body);
  shade = mix(1.0, 0.6, cov(sdRoundBox(q - vec2(0.0, -0.5), vec2(0.17, 0.32), 0.06), px));)GLSL"},
    {"replay", R"GLSL(
  float r = length(q);
  float a = atan(q.y, q.x);
  float ring = abs(r - 0.56) - 0.13;
  float gap = min(a - 0.2, 1.4 - a) * r;
  ring = max(ring, gap);
  vec2 p0 = 0.56 * vec2(cos(0.2), sin(0.2));
  vec2 radial = vec2(cos(0.2), sin(0.2));
  vec2 tangent = vec2(-sin(0.2), cos(0.2));
  float head = sdTriangle(q, p0 + radial * 0.3, p0 + tangent * 0.42, p0 - radial * 0.3);
  d = min(ring, head);)GLSL"},
    {"next", R"GLSL(
  d = min(sdTriangle(q, vec2(-0.78, 0.58), vec2(0.0, 0.0), vec2(-0.78, -0.58)),
          sdTriangle(q, vec2(0.0, 0.58), vec2(0.78, 0.0), vec2(0.0, -0.58))) - 0.04;)GLSL"},
    {"hand", R"GLSL(
  float finger = sdRoundBox(q - vec2(-0.12, 0.38), vec2(0.15, 0.5), 0.15);
  float palm = sdRoundBox(q - vec2(0.08, -0.38), vec2(0.44, 0.4), 0.2);
  float thumb = sdSegment(q, vec2(-0.36, -0.25), vec2(-0.62, 0.05)) - 0.13;
  d = min(min(finger, palm), thumb);
  float knuckles = min(abs(q.x - 0.1), abs(q.x - 0.3));
  shade = (q.y > -0.2 && q.y < 0.02 && q.x > 0.0) ? mix(0.8, 1.0, smoothstep(0.0, 0.04, knuckles)) : 1.0;)GLSL"},
    {"stick_base", R"GLSL(
  float r = length(q);
  d = r - 1.0;
  float ring = abs(r - 0.94) - 0.06;
  alpha = mix(0.35, 1.0, cov(ring, px));)GLSL"},
    {"stick_knob", R"GLSL(
  d = length(q) - 1.0;
  shade = 1.12 - 0.3 * length(q - vec2(-0.35, 0.35)) * 0.7;)GLSL"},
    {"ad", R"GLSL(
  float frame = sdRoundBox(q, vec2(0.92, 0.64), 0.14);
  float inner = sdRoundBox(q, vec2(0.76, 0.48), 0.06);
  float playMark = sdTriangle(q, vec2(-0.2, 0.3), vec2(0.32, 0.0), vec2(-0.2, -0.3));
  d = min(max(frame, -inner), playMark);)GLSL"},
};

// Holds the icons in the order they were added. Entries are replaced in place and not removed, so
// an index from find() keeps meaning the same name.
struct Registry {
  std::vector<sprites::Icon> icons;
  // Starts at 1, so a reader whose remembered version begins at 0 sees the first set as new.
  uint64_t version = 1;
  Registry() {
    for (const auto& [name, shape] : kEngineIcons) {
      std::string_view n = name;
      // The two sound fragments end in min(d, ...), so they need d set beforehand; the speaker
      // code put in front does that. The prefix is added only here, so a replacement given to
      // addIcon() must draw the whole icon itself.
      icons.push_back({std::string(n), (n == "sound_on" || n == "sound_off" ? std::string(kSpeaker) : "") + shape});
    }
  }
};

// Built on the first call, so the engine icons are in place before any addIcon() or find() can
// look at the list.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

namespace sprites {

// Adds an icon or replaces the one of the same name. True means the registry now holds this shape
// under this name; false means nothing changed and the reason was logged.
bool addIcon(std::string_view name, std::string shape) {
  Registry& r = registry();
  // find() looks at the plain shapes first, so an icon sharing a name such as "ring" could not be
  // reached.
  if (name.empty() || std::find(kShapeNames.begin(), kShapeNames.end(), name) != kShapeNames.end()) {
    log::error("UI", "icon '", name, "' not added: the name is a plain shape's or empty");
    return false;
  }
  for (Icon& icon : r.icons)
    if (icon.name == name) {
      // Registering the same shape again leaves the version alone, which spares readers a needless
      // rebuild.
      if (icon.shape != shape) {
        icon.shape = std::move(shape);
        ++r.version;
      }
      return true;
    }
  // Checked after the search for an existing name, so icons can still be replaced when the
  // registry is full.
  if (r.icons.size() >= size_t(kMostIcons)) {
    log::error("UI", "icon '", name, "' not added: there is room for ", kMostIcons, " icons");
    return false;
  }
  r.icons.push_back({std::string(name), std::move(shape)});
  ++r.version;
  return true;
}

// The index counts within its own kind: "ring" gives Shape 5, "chevron" gives Icon 2. Names match
// exactly, including case.
Found find(std::string_view name) {
  for (size_t i = 0; i < kShapeNames.size(); ++i)
    if (kShapeNames[i] == name) return {Kind::Shape, int(i)};
  const auto& icons = registry().icons;
  for (size_t i = 0; i < icons.size(); ++i)
    if (icons[i].name == name) return {Kind::Icon, int(i)};
  // isKnownSprite() relies on a default Found having Kind::None.
  return {};
}

// The reference shows later additions, but pointers to single icons may dangle after addIcon(),
// since the vector can reallocate.
const std::vector<Icon>& icons() { return registry().icons; }
uint64_t iconsVersion() { return registry().version; }
std::string_view shapeName(PlainShape s) { return kShapeNames[size_t(s)]; }

}  // namespace sprites

// Returns copies, plain shapes first and then icons in registry order, so later additions do not
// alter a list already taken.
std::vector<std::string> knownSprites() {
  std::vector<std::string> names(kShapeNames.begin(), kShapeNames.end());
  for (const auto& icon : sprites::icons()) names.push_back(icon.name);
  return names;
}

bool isKnownSprite(std::string_view name) { return sprites::find(name).kind != sprites::Kind::None; }

}  // namespace ef
