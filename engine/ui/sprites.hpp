#pragma once
// Sprites: the names an Image's sprite takes. The plain shapes are the engine's own, drawn by
// distance field at any size; the icons are a registry of names and shapes that the engine fills
// with its own (arrows, close, check, sound, the stick ...) and the game with its own at set-up.
// Drawing code finds a sprite by its name, never by where it stands in a list.
//
// An icon's shape is the body of a function in the drawing code's shading language (what both
// GLSL 3.30 core and GLSL ES 3.00 accept: explicit float literals), drawn once into the icon
// atlas. It is given `vec2 q` (-1..1 across the icon's square, y up; it may change it) and
// `float px` (one texel in those units), and sets `float d` (signed distance to the outline,
// negative inside; starts at 1), `shade` (multiplies the colour; 1) and `alpha` (1). It may
// use sdBox, sdRoundBox, sdSegment, sdTriangle, sdPoly (up to five corners), sdStar5, sdHeart,
// rot(p, radians), cov(d, px) and dot2.
//
//   sprites::addIcon(name, shape)   adds an icon, or gives a known one a new shape; false (and
//                                   logged) for an empty name, a plain shape's or a full atlas
//   sprites::find(name)             {kind, index}: a plain shape (index a PlainShape), an icon
//                                   (index in icons()) or none
//   sprites::icons()                every icon in the order added (its place in the atlas)
//   sprites::iconsVersion()         changes whenever an icon is added or reshaped
//   knownSprites() / isKnownSprite(name)   every name: the plain shapes, then the icons

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ef {

enum class PlainShape : int {
  Rect,      // "" : the plain rectangle
  Rounded,   // rectangle with rounded corners
  Panel,     // rounded rectangle with a darker border, for popups
  Bar,       // pill, for fill bars and their frames
  Circle,    // ellipse filling the rect
  Ring,      // its outline
  Vignette,  // dark towards the edges
  Glow,      // soft light fading outwards
};

namespace sprites {

inline constexpr int kMostIcons = 64;  // cells of the drawing code's icon atlas

struct Icon {
  std::string name;
  std::string shape;
};

enum class Kind { None, Shape, Icon };
struct Found {
  Kind kind = Kind::None;
  int index = 0;
};

bool addIcon(std::string_view name, std::string shape);
[[nodiscard]] Found find(std::string_view name);
[[nodiscard]] const std::vector<Icon>& icons();
[[nodiscard]] uint64_t iconsVersion();
[[nodiscard]] std::string_view shapeName(PlainShape s);

}  // namespace sprites

[[nodiscard]] std::vector<std::string> knownSprites();
[[nodiscard]] bool isKnownSprite(std::string_view name);

}  // namespace ef
