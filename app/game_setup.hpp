#pragma once
// Prepares a world to run the game: seed, platform configuration (data folder, ads, the web
// addresses the game opens), the build list, and the first scene. Shared by every front end.
//
//   setupGame(world, opts, windowed)      false (with a message) for an unknown first scene;
//                                         starts making the game's sounds in the background
//   soundCacheFolder()                    where made sounds are kept between runs:
//                                         $XDG_CACHE_HOME/emberforge/sounds, else
//                                         ~/.cache/emberforge/sounds ("" when neither)
//   kPrivacyPolicyUrl, kStorePageUrl      the program's configuration values

#include <string>
#include <string_view>

#include "app/options.hpp"
#include "engine/core/world.hpp"

namespace app {

// Configuration of the program, not of the game's components.
inline constexpr const char* kPrivacyPolicyUrl = "https://emberforge.example/privacy";
inline constexpr const char* kStorePageUrl = "https://emberforge.example/store/emberforge";

bool setupGame(ef::World& world, const Options& opts, bool windowed, std::string& error);
[[nodiscard]] std::string soundCacheFolder();
// Loads the first scene (--scene, else the main menu).
bool startFirstScene(ef::World& world, const Options& opts, std::string& error);
// Entering the level selection straight (the first scene, a script's `start`) stands for having
// picked training in the mode selection: it lists nothing but the courses. A first scene that is
// a play scene stands for its own mode too (the smithy forge, 1; a course training, 2); a script
// that starts a play scene keeps the mode it set, so forge mode in a course still opens none.
void pickModeFor(std::string_view scene, bool firstScene);

}  // namespace app
