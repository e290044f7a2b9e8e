#include "app/game_setup.hpp"

#include <cstdlib>

#include "engine/audio/clips.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/platform/platform.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/fx/comfort.hpp"
#include "game/fx/icons.hpp"
#include "game/fx/sounds.hpp"
#include "game/names.hpp"
#include "game/state/game_manager.hpp"
#include "scenes/scenes.hpp"

namespace app {

std::string soundCacheFolder() {
#if defined(__EMSCRIPTEN__)
  return "";  // the page's files last one visit: nothing to gain
#else
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // A relative or empty value is skipped, since it would tie the cache to the working folder.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/emberforge/sounds";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/emberforge/sounds";
  return "";
#endif
}

bool setupGame(ef::World& world, const Options& opts, bool windowed, std::string& error) {
  world.makeCurrent();
  // The game's own sounds and icons join the engine's registries before anything uses them.
  game::sounds::registerAll();
  game::icons::registerAll();
  // The sounds are made meanwhile, the menus' first: no scene load waits for them.
  ef::clips::prepare(soundCacheFolder());
  world.random().reseed(opts.seed);
  auto& platform = world.service<ef::Platform>();
  platform.dataFolder = opts.dataDir;
  // A data folder that cannot be used is said at once, not found out by a save that fails.
  if (auto& folder = world.service<ef::DataFolder>(); !folder.ensure()) {
    error = folder.problem();
    return false;
  }
  platform.adsFill = opts.ads == "fill";
  platform.privacyPolicyUrl = kPrivacyPolicyUrl;
  platform.storePageUrl = kStorePageUrl;
  platform.launchUrls = windowed;
  platform.adsAutoClose = !windowed;
  // Routing first: presses reach the UI before the world.
  world.service<ef::Input>();
  world.service<ef::UiSystem>();
  // The player's settings reach the sound, the text and the vibration from the first frame on.
  game::installComfortSettings(world);
  world.scenes().setBuildList(scenes::buildList());
  if (!opts.scene.empty() && world.scenes().indexOf(opts.scene) < 0) {
    error = "unknown scene '" + opts.scene + "'";
    return false;
  }
  return true;
}

void pickModeFor(std::string_view scene, bool firstScene) {
  // A reference into the game manager, so assignments take effect there; scenes not named below
  // leave the mode alone.
  int32_t& mode = GameManager::Instance().Mode;
  if (scene == game::scene::LevelSelection) mode = 2;
  if (scene == game::scene::SwordMaking) mode = 1;
  if (firstScene && scene == game::scene::Training) mode = 2;
}

bool startFirstScene(ef::World& world, const Options& opts, std::string& error) {
  std::string first = opts.scene.empty() ? std::string(game::scene::MainMenu) : opts.scene;
  pickModeFor(first, true);
  if (!world.scenes().loadNow(first)) {
    error = "unknown scene '" + first + "'";
    return false;
  }
  return true;
}

}  // namespace app
