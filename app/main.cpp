// emberforge: the game in a window, or headless (scripted, self-playing or a plain frame run).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/ad_overlay.hpp"
#include "app/front_ends.hpp"
#include "app/game_setup.hpp"
#include "app/headless/runner.hpp"
#include "app/headless/script.hpp"
#include "app/headless/state_hash.hpp"
#include "app/options.hpp"
#include "app/replay/recorder.hpp"
#include "app/replay/replayer.hpp"
#include "app/replay/start_state.hpp"
#include "app/save_notices.hpp"
#include "app/version.hpp"
#include "engine/audio/audio.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/data_folder.hpp"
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

// --record: the data folder as the session finds it, taken before the game opens it.
struct SessionRecording {
  app::replay::Header header;
  std::unique_ptr<app::replay::Recorder> recorder;
  std::string why;

  bool prepare(const app::Options& opts, std::string& error) {
    if (opts.record.empty()) return true;
    std::filesystem::path folder =
        ef::resolveDataFolder(opts.dataDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    std::vector<std::string> skipped;
    if (!app::replay::snapshotFolder(folder, header.startFiles, error, &skipped)) return false;
    for (const std::string& name : skipped)
      std::fprintf(stderr, "emberforge: note: the recording leaves out %s (not a plain file)\n", name.c_str());
    header.gameVersion = app::kGameVersion;
    header.seed = opts.seed;
    header.firstScene = opts.scene.empty() ? "0_MainMenu" : opts.scene;
    header.adsFill = opts.ads == "fill";
    header.startDigest = app::replay::startDigest(header.startFiles);
    return true;
  }
  // Once the game is set up as its front end has it, just before the first frame.
  bool start(ef::World& world, const app::Options& opts, app::replay::FrontEnd frontEnd) {
    if (opts.record.empty()) return true;
    header.frontEnd = frontEnd;
    app::replay::Sink sink = app::replay::appendToFile(opts.record, why);
    if (!sink) {
      std::fprintf(stderr, "emberforge: %s\n", why.c_str());
      return false;
    }
    recorder = std::make_unique<app::replay::Recorder>(world, header, std::move(sink));
    return true;
  }
  app::WriteListener* writes() { return recorder ? recorder->writes() : nullptr; }
  int finish(int status) {
    if (!recorder) return status;
    recorder->finish();
    if (recorder->stopped())
      std::fprintf(stderr, "emberforge: the recording stopped short: %s\n", recorder->why().c_str());
    recorder.reset();
    return status;
  }
};

void printStateHash(const ef::World& world, int64_t frames) {
  std::printf("state-hash=%016llx frames=%lld\n", static_cast<unsigned long long>(app::stateHash(world)),
              static_cast<long long>(frames));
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
  if (opts.stateHash) printStateHash(world, runner.framesRun());
  return status;
}

int headlessScreenshot(ef::World& world, const app::Options& opts, int status) {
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

int runHeadless(ef::World& world, const app::Options& opts, const app::Script& script, SessionRecording& recording) {
  if (!recording.start(world, opts, app::replay::FrontEnd::Headless)) return 2;
  app::ScriptRunner runner(world, ef::standardOut(), ef::standardError());
  runner.setWriteListener(recording.writes());
  int status = recording.finish(playRun(world, opts, script, runner, true));
  return headlessScreenshot(world, opts, status);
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

int runWindowed(ef::World& world, const app::Options& opts, const app::Script& script, SessionRecording& recording) {
#if EF_HAS_WINDOW
  app::installAdOverlay(world);
  if (!recording.start(world, opts, app::replay::FrontEnd::Window)) return 2;
  bool played = !opts.script.empty() || !opts.autopilot.empty() || opts.frames >= 0;
  if (!played) {
    int status = app::runWindow(world, opts, windowHooks());
    if (opts.stateHash) printStateHash(world, int64_t(world.time().frameCount()));
    return recording.finish(status);
  }
  // A script, the autopilot or a bounded run, through the window that ships: its frames, its
  // drawing, its sound device, paced to real time.
  app::DesktopWindow window(world, windowHooks());
  std::string why;
  if (!window.open(opts, why)) {
    std::fprintf(stderr, "emberforge: %s\n", why.c_str());
    return 1;
  }
  window.takeInputFromScript(true);
  app::ScriptRunner runner(world, ef::standardOut(), ef::standardError());
  runner.setWriteListener(recording.writes());
  runner.setFrameDriver([&window] { return window.frame(app::kHeadlessFrame); });
  int status = recording.finish(playRun(world, opts, script, runner, false));
  if (!opts.screenshot.empty() && !window.saveScreenshot(opts.screenshot)) {
    std::fprintf(stderr, "emberforge: cannot write the screenshot to %s\n", opts.screenshot.c_str());
    if (status == 0) status = 1;
  }
  return status;
#else
  (void)world;
  (void)opts;
  (void)script;
  (void)recording;
  std::fprintf(stderr, "emberforge: this build has no window; run with --headless\n");
  return 1;
#endif
}

// The screen the recording starts at: a window replay opens in its shape.
std::optional<ef::Screen> firstScreen(const app::replay::Recording& rec) {
  app::replay::RecordCursor cursor(rec.body);
  app::replay::Record r;
  while (cursor.next(r))
    if (r.kind == app::replay::Record::Kind::Screen) return ef::Screen{int(r.a), int(r.b), r.x};
  return std::nullopt;
}

// --replay: the recorded game, set up as its front end had it, on a scratch copy of its data
// folder; headless, or through the window paced to the recorded frames.
int runReplay(const app::Options& given) {
  app::replay::Recording rec;
  std::string error;
  if (!app::replay::loadRecording(given.replay, rec, error)) {
    std::fprintf(stderr, "emberforge: %s\n", error.c_str());
    return 2;
  }
  app::replay::ScratchFolder scratch;
  app::Options opts = given;
  ef::World world;
  bool windowed = !opts.headless;
  auto openSound = [&] {
#if EF_HAS_WINDOW
    if (windowed)
      if (auto backend = ef::OpenALBackend::create()) world.service<ef::Audio>().setBackend(std::move(backend));
#endif
  };
  if (!app::replay::prepareReplay(world, rec, opts, scratch, error, openSound)) {
    std::fprintf(stderr, "emberforge: the replay is refused: %s\n", error.c_str());
    return 2;
  }
  app::replay::Replayer replayer(world, rec);
  int status = 0;
  if (!windowed) {
    status = replayer.play(
        [&world](float dt) {
          world.frame(dt);
          return true;
        },
        ef::standardError(), opts.frames);
    if (opts.stateHash) printStateHash(world, int64_t(replayer.framesRun()));
    return headlessScreenshot(world, opts, status);
  }
#if EF_HAS_WINDOW
  // The window in the recording's shape (its size in window units), unless --size says.
  if (auto screen = firstScreen(rec); screen && !opts.sizeGiven) {
    float dpi = screen->dpiScale > 0 ? screen->dpiScale : 1;
    opts.width = std::max(64, int(float(screen->width) / dpi));
    opts.height = std::max(64, int(float(screen->height) / dpi));
  }
  app::DesktopWindow window(world, windowHooks());
  if (!window.open(opts, error)) {
    std::fprintf(stderr, "emberforge: %s\n", error.c_str());
    return 1;
  }
  window.takeInputFromScript(true);
  window.holdScreen(true);
  status = replayer.play([&window](float dt) { return window.frame(dt); }, ef::standardError(), opts.frames);
  if (opts.stateHash) printStateHash(world, int64_t(replayer.framesRun()));
  if (!opts.screenshot.empty() && !window.saveScreenshot(opts.screenshot)) {
    std::fprintf(stderr, "emberforge: cannot write the screenshot to %s\n", opts.screenshot.c_str());
    if (status == 0) status = 1;
  }
  return status;
#else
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
  if (opts.version) {
    std::printf("emberforge %s (replay format %u)\n", app::kGameVersion, unsigned(app::replay::kFormatVersion));
    return 0;
  }
  if (!opts.verbose) ef::log::setMinLevel(ef::log::Level::Warn);
  if (!opts.replay.empty()) return runReplay(opts);
  app::Script script;
  if (!loadScript(opts, script)) return 2;
  // The world first: the recording hooks it, so it must go before the world does.
  ef::World world;
  SessionRecording recording;
  if (!recording.prepare(opts, error)) {
    std::fprintf(stderr, "emberforge: cannot record: %s\n", error.c_str());
    return 2;
  }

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
  if (!windowed) return runHeadless(world, opts, script, recording);
  return runWindowed(world, opts, script, recording);
}
