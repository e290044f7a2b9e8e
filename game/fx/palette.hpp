#pragma once
// The game's colours, one place, for the scene builders and the components that colour what
// they show.
//
//   game::Palette::gold, Palette::cream ...   the warm palette
//   game::gradeColor("Rare")                   a sword grade's colour

#include <string_view>

#include "engine/render/color.hpp"

namespace game {

using ef::Color;

// One warm palette for the whole game.
struct Palette {
  static constexpr Color ink = Color::hex(0x2b1d14);        // text on light panels
  static constexpr Color cream = Color::hex(0xfff4e0);      // text on dark panels, light panels
  static constexpr Color parchment = Color::hex(0xf6e3c2);  // popup body
  static constexpr Color ember = Color::hex(0xf26b1d);      // primary buttons
  static constexpr Color emberDark = Color::hex(0xb4441a);  // borders, pressed
  static constexpr Color gold = Color::hex(0xf2b632);       // highlights, outlines, coins
  static constexpr Color leaf = Color::hex(0x5aa84a);       // yes / accept / go
  static constexpr Color brick = Color::hex(0xc0463a);      // no / decline / danger
  static constexpr Color slate = Color::hex(0x3a4a5c);      // secondary buttons
  static constexpr Color night = Color::hex(0x1d1612);      // dim overlays
  static constexpr Color wood = Color::hex(0x9a6236);
  static constexpr Color woodDark = Color::hex(0x6e4125);
  static constexpr Color stone = Color::hex(0x8d8a86);
  static constexpr Color stoneDark = Color::hex(0x5d5955);
  static constexpr Color iron = Color::hex(0x7f8a94);
  static constexpr Color steel = Color::hex(0xc9d2da);
  static constexpr Color fire = Color::hex(0xff8a24);
  static constexpr Color sky = Color::hex(0x8fc6ec);
  static constexpr Color grass = Color::hex(0x79b85a);
  static constexpr Color sand = Color::hex(0xe2c48e);
};

// A sword grade's colour: "Common", "Uncommon", "Rare", "Epic" (any other text: stone).
Color gradeColor(std::string_view grade);

}  // namespace game
