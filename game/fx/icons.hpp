#pragma once
// The game's own icons, added to the engine's sprite registry (engine/ui/sprites.hpp) at set-up:
// "coin", "gem", "book", "sword", "hammer", "shop" and "bag".
//
//   icons::registerAll()   adds them (once; before the first frame is drawn)

namespace game::icons {

void registerAll();

}  // namespace game::icons
