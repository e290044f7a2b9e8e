// emberforge: the game in a window, or headless (scripted, self-playing or a plain frame run).
#include <cstdio>
#include <filesystem>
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
#include "app/save_notices.hpp"
#include "engine/audio/audio.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/durable_file.hpp"
#if EF_HAS_WINDOW
#include "app/desktop/desktop.hpp"
#include "engine/audio/openal/openal_backend.hpp"
#endif
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace {

// Reads at most kMaxScriptBytes: a device or a pipe that never ends cannot hold the run.
bool readLimited(std::istream& in, const std::string& name, std::string& text, std::string& error) {
  text.clear();
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, size_t(in.gcount()));
    if (text.size() > app::kMaxScriptBytes) {
      error = "script " + name + " is longer than " + std::to_string(app::kMaxScriptBytes) + " bytes";
      return false;
    }
  }
  if (in.bad()) {
    error = "cannot read script " + name;
    return false;
  }
  return true;
}

bool readScript(const std::string& path, std::string& text, std::string& error) {
  if (path == "-") return readLimited(std::cin, "on standard input", text, error);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "script " + path + " is a folder, not a file";
    return false;
  }
  // Opened without blocking and read only when it is a regular file: a pipe with no writer, or
  // one that trickles for ever, cannot hold the run.
  int err = ef::durable::readFile(path, text, app::kMaxScriptBytes);
  if (err == ef::durable::kNotRegularFile) {
    error = "script " + path + " is not a regular file (a pipe or a device); give a file, or - for standard input";
    return false;
  }
  if (err != 0) {
    error = "cannot read script " + path + ": " + ef::durable::describe(err);
    return false;
  }
  if (text.size() > app::kMaxScriptBytes) {
    error = "script " + path + " is longer than " + std::to_string(app::kMaxScriptBytes) + " bytes";
    return false;
  }
  return true;
}

// Loads and parses --script before anything starts, so a bad script never opens a window.
bool loadScript(const app::Options& opts, app::Script& script) {
  if (opts.script.empty()) return true;
  std::string text, error;
  if (!readScript(opts.script, text, error)) {
    std::fprintf(stderr, "emberforge: %s\n", error.c_str());
    return false;
  }
  if (!app::parseScript(text, script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

// A run the runner plays: a script, the autopilot, or a plain run of --frames frames (a minute
// of game headless by default). The same steps headless and in the window; only the frame
// differs (the window's draws and sounds in real time).
int playRun(ef::World& world, const app::Options& opts, const app::Script& script, app::ScriptRunner& runner,
            bool boundPlainRun) {
  runner.setFrameBound(opts.frames);
  runner.setAutopilot(
      [&](const std::string& mode, int line) { return app::runAutopilot(world, runner, mode, opts, line); });
  int status = 0;
  if (!opts.script.empty()) {
    status = runner.run(script);
  } else if (!opts.autopilot.empty()) {
    status = app::runAutopilot(world, runner, opts.autopilot, opts, 0);
  } else {
    if (opts.frames < 0 && boundPlainRun) runner.setFrameBound(3600);
    while (runner.frame()) {
    }
  }
  if (opts.stateHash) {
    std::printf("state-hash=%016llx frames=%lld\n", static_cast<unsigned long long>(app::stateHash(world)),
                static_cast<long long>(runner.framesRun()));
  }
  return status;
}

int runHeadless(ef::World& world, const app::Options& opts, const app::Script& script) {
  app::ScriptRunner runner(world, std::cout, std::cerr);
  int status = playRun(world, opts, script, runner, true);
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

#if EF_HAS_WINDOW
app::DesktopHooks windowHooks() {
  app::DesktopHooks hooks;
  // Sound holds while the window is in the background, whatever the game's own pause says.
  hooks.focusChanged = [](ef::World& w, bool focused) { w.service<ef::Audio>().setSuspended(!focused); };
  hooks.quitRequested = [](ef::World& w) { return w.service<ef::AppServices>().quitRequested(); };
  return hooks;
}
#endif

int runWindowed(ef::World& world, const app::Options& opts, const app::Script& script) {
#if EF_HAS_WINDOW
  app::installAdOverlay(world);
  bool played = !opts.script.empty() || !opts.autopilot.empty() || opts.frames >= 0;
  if (!played) return app::runWindow(world, opts, windowHooks());
  // A script, the autopilot or a bounded run, through the window that ships: its frames, its
  // drawing, its sound device, paced to real time.
  app::DesktopWindow window(world, windowHooks());
  std::string why;
  if (!window.open(opts, why)) {
    std::fprintf(stderr, "emberforge: %s\n", why.c_str());
    return 1;
  }
  window.takeInputFromScript(true);
  app::ScriptRunner runner(world, std::cout, std::cerr);
  runner.setFrameDriver([&window] { return window.frame(app::kHeadlessFrame); });
  int status = playRun(world, opts, script, runner, false);
  if (!opts.screenshot.empty() && !window.saveScreenshot(opts.screenshot)) {
    std::fprintf(stderr, "emberforge: cannot write the screenshot to %s\n", opts.screenshot.c_str());
    if (status == 0) status = 1;
  }
  return status;
#else
  (void)world;
  (void)opts;
  (void)script;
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
  app::Script script;
  if (!loadScript(opts, script)) return 2;

  ef::World world;
  bool windowed = !opts.headless;
  if (!app::setupGame(world, opts, windowed, error)) {
    std::fprintf(stderr, "emberforge: %s\n", error.c_str());
    return 2;
  }
#if EF_HAS_WINDOW
  // The sound device opens before the first scene starts its music.
  if (windowed)
    if (auto backend = ef::OpenALBackend::create()) world.service<ef::Audio>().setBackend(std::move(backend));
#endif
  if (!app::startFirstScene(world, opts, error)) {
    std::fprintf(stderr, "emberforge: %s\n", error.c_str());
    return 2;
  }
  app::installSaveNotices(world);
  if (!windowed) return runHeadless(world, opts, script);
  return runWindowed(world, opts, script);
}
