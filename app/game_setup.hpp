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
// Entering a scene that belongs to one mode straight (the first scene, a script's `start`) stands
// for having picked that mode in the mode selection: the level selection lists nothing but the
// courses (training, 2); the smithy is forge mode (1). A course as the first scene is training;
// a script that starts a course keeps the mode it set, so forge mode in a course still opens none.
void pickModeFor(std::string_view scene, bool firstScene);

}  // namespace app
