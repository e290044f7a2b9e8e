// emberforge: the game in a window, or headless (scripted, self-playing or a plain frame run).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/ad_overlay.hpp"
#include "app/front_ends.hpp"
#include "app/game_setup.hpp"
#include "app/headless/runner.hpp"
#include "app/headless/script.hpp"
#include "app/headless/state_hash.hpp"
#include "app/options.hpp"
#include "engine/audio/audio.hpp"
#include "engine/platform/app_services.hpp"
#if EF_HAS_WINDOW
#include "app/desktop/desktop.hpp"
#include "engine/audio/openal/openal_backend.hpp"
#endif
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace {

bool readScript(const std::string& path, std::string& text, std::string& error) {
  if (path == "-") {
    std::ostringstream os;
    os << std::cin.rdbuf();
    text = os.str();
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read script " + path;
    return false;
  }
  std::ostringstream os;
  os << in.rdbuf();
  text = os.str();
  return true;
}

int runHeadless(ef::World& world, const app::Options& opts) {
  app::ScriptRunner runner(world, std::cout, std::cerr);
  runner.setFrameBound(opts.frames);
  runner.setAutopilot(
      [&](const std::string& mode, int line) { return app::runAutopilot(world, runner, mode, opts, line); });
  int status = 0;
  if (!opts.script.empty()) {
    std::string text, error;
    if (!readScript(opts.script, text, error)) {
      std::fprintf(stderr, "emberforge: %s\n", error.c_str());
      return 2;
    }
    app::Script script;
    if (!app::parseScript(text, script, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    status = runner.run(script);
  } else if (!opts.autopilot.empty()) {
    status = app::runAutopilot(world, runner, opts.autopilot, opts, 0);
  } else {
    // A plain run: until the frame bound (a minute of game by default) or until the game quits.
    if (opts.frames < 0) runner.setFrameBound(3600);
    while (runner.frame()) {
    }
  }
  if (opts.stateHash) {
    std::printf("state-hash=%016llx frames=%lld\n", static_cast<unsigned long long>(app::stateHash(world)),
                static_cast<long long>(runner.framesRun()));
  }
  if (!opts.screenshot.empty()) {
#if EF_HAS_WINDOW
    int shot = app::renderHeadlessScreenshot(world, opts.screenshot, opts.sizeGiven ? opts.width : 1080,
                                             opts.sizeGiven ? opts.height : 1920);
#else
    std::fprintf(stderr, "emberforge: this build cannot draw screenshots\n");
    int shot = 1;
#endif
    if (shot != 0 && status == 0) status = shot;
  }
  return status;
}

int runWindowed(ef::World& world, const app::Options& opts) {
#if EF_HAS_WINDOW
  app::installAdOverlay(world);
  app::DesktopHooks hooks;
  hooks.windowOpened = [](ef::World& w) {
    if (auto backend = ef::OpenALBackend::create()) w.service<ef::Audio>().setBackend(std::move(backend));
  };
  // Sound holds while the window is in the background, whatever the game's own pause says.
  hooks.focusChanged = [](ef::World& w, bool focused) { w.service<ef::Audio>().setSuspended(!focused); };
  hooks.quitRequested = [](ef::World& w) { return w.service<ef::AppServices>().quitRequested(); };
  return app::runWindow(world, opts, hooks);
#else
  (void)world;
  (void)opts;
  std::fprintf(stderr, "emberforge: this build has no window; run with --headless\n");
  return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  app::Options opts;
  std::string error;
  switch (app::parseOptions(argc, argv, opts, error)) {
    case app::ParseResult::Help: std::fputs(app::usage().c_str(), stdout); return 0;
    case app::ParseResult::Error:
      std::fprintf(stderr, "emberforge: %s\n\n%s", error.c_str(), app::usage().c_str());
      return 2;
    case app::ParseResult::Ok: break;
  }
  if (!opts.verbose) ef::log::setMinLevel(ef::log::Level::Warn);

  ef::World world;
  bool windowed = !opts.headless;
  if (!app::setupGame(world, opts, windowed, error) || !app::startFirstScene(world, opts, error)) {
    std::fprintf(stderr, "emberforge: %s\n", error.c_str());
    return 2;
  }
  if (!windowed) return runHeadless(world, opts);
  return runWindowed(world, opts);
}
